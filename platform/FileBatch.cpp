#include "platform/FileBatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/FileFacts.h"
#include "platform/UniqueFd.h"

#ifdef TWINSWEEP_HAVE_URING
#include <liburing.h>
#endif

namespace platform {
namespace {

// O_NONBLOCK: opening a FIFO never waits for a writer.
constexpr int kOpenFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// The type and identity are checked on the open descriptor, so nothing can
// be swapped in between; the birth time comes with it.
bool regular(int fd, FileBatch::Item& item) {
  const auto facts = factsOfOpen(fd);
  if (!facts) {
    item.error = errno;
    return false;
  }
  const SinceWalk since = sinceWalk(*facts, item.device, item.inode, item.size, item.modifiedNanos, item.changedNanos);
  if (since == SinceWalk::Gone) item.error = ENOENT;
  if (since != SinceWalk::Unchanged) return false;
  item.creationSeconds = facts->creationSeconds;
  return true;
}

off_t tailOffset(const FileBatch::Item& item) { return static_cast<off_t>(item.size - item.tailLength); }

bool readItem(int fd, FileBatch::Item& item) {
  const bool read = preadFully(fd, item.head, item.headLength, 0) &&
                    (item.tailLength == 0 || preadFully(fd, item.tail, item.tailLength, tailOffset(item)));
  if (!read) item.error = errno;
  return read;
}

void readPlain(int dir, FileBatch::Item& item) {
  item.ok = false;
  item.error = 0;
  item.creationSeconds.reset();
  const UniqueFd fd(openat(dir, item.name, kOpenFlags));
  if (!fd.valid()) {
    item.error = errno;
    return;
  }
  item.ok = regular(fd.get(), item) && readItem(fd.get(), item);
}

}  // namespace

bool preadFully(int fd, char* buf, size_t n, off_t at) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = pread(fd, buf + got, n - got, at + static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) errno = 0;
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

#ifdef TWINSWEEP_HAVE_URING

#if defined(__SANITIZE_THREAD__)
// liburing maps its rings with raw system calls, which ThreadSanitizer does
// not see: a ring made where another thread's finished ring was mapped
// looks like that thread's memory. Every ring is used by one thread only.
extern "C" const char* __tsan_default_suppressions() { return "race:liburing.h\n"; }
#endif

struct FileBatch::Ring {
  static constexpr unsigned kEntries = 256;
  static constexpr size_t kChunk = 64;  // items per round: opens, then reads (two each at most), then closes
  io_uring ring{};
  bool live = false;
  bool broken = false;  // the ring failed: answers still due could be taken for later ones
  int brokenBy = 0;     // and why
  unsigned closesInFlight = 0;
  std::vector<int> fds;

  enum Tag : uint64_t { Open, Read, Close };
  static uint64_t tag(Tag t, size_t index, unsigned part = 0) { return uint64_t{t} | part << 2 | index << 3; }

  ~Ring() {
    if (!live) return;
    drainCloses();
    io_uring_queue_exit(&ring);
  }

  io_uring_sqe* sqe(uint64_t data) {
    io_uring_sqe* s = io_uring_get_sqe(&ring);
    if (!s) {  // never with kChunk items a round; submit and retry all the same
      io_uring_submit(&ring);
      s = io_uring_get_sqe(&ring);
    }
    io_uring_sqe_set_data64(s, data);
    return s;
  }

  // Submits what is queued and waits until `wanted` completions other than
  // closes have come, giving each to seen(user_data, res).
  template <typename F>
  void complete(unsigned wanted, F&& seen) {
    io_uring_submit(&ring);
    while (wanted > 0) {
      io_uring_cqe* cqe = nullptr;
      const int rc = io_uring_wait_cqe(&ring, &cqe);
      if (rc == -EINTR) continue;
      if (rc < 0) {
        broken = true;
        brokenBy = -rc;
        return;
      }
      const uint64_t data = cqe->user_data;
      const int res = cqe->res;
      io_uring_cqe_seen(&ring, cqe);
      if ((data & 3) == Close) {
        --closesInFlight;
        continue;
      }
      seen(data, res);
      --wanted;
    }
  }

  void drainCloses() {
    while (closesInFlight > 0) {
      io_uring_cqe* cqe = nullptr;
      const int rc = io_uring_wait_cqe(&ring, &cqe);
      if (rc == -EINTR) continue;
      if (rc < 0) return;
      io_uring_cqe_seen(&ring, cqe);
      --closesInFlight;
    }
  }

  void readChunk(int dir, std::span<Item> items) {
    const size_t n = items.size();
    fds.assign(n, -1);
    for (size_t i = 0; i < n; ++i) {
      items[i].ok = false;
      items[i].error = 0;
      items[i].creationSeconds.reset();
      io_uring_prep_openat(sqe(tag(Open, i)), dir, items[i].name, kOpenFlags, 0);
    }
    bool unsupported = false;
    complete(static_cast<unsigned>(n), [&](uint64_t data, int res) {
      const size_t i = data >> 3;
      if (res >= 0) fds[i] = res;
      else if (res == -EINVAL || res == -EOPNOTSUPP) unsupported = true;
      else items[i].error = -res;
    });
    if (broken) return abandon(items);
    if (unsupported) {
      // A kernel whose ring cannot open: these items take plain calls.
      for (size_t i = 0; i < n; ++i)
        if (fds[i] < 0) readPlain(dir, items[i]);
    }
    unsigned reads = 0;
    good_.assign(n, false);
    parts_.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
      if (fds[i] < 0 || !regular(fds[i], items[i])) continue;
      good_[i] = true;
      Item& item = items[i];
      io_uring_prep_read(sqe(tag(Read, i, 0)), fds[i], item.head, static_cast<unsigned>(item.headLength), 0);
      ++reads;
      if (item.tailLength > 0) {
        io_uring_prep_read(sqe(tag(Read, i, 1)), fds[i], item.tail, static_cast<unsigned>(item.tailLength),
                           static_cast<uint64_t>(tailOffset(item)));
        ++reads;
      }
    }
    // A short read (the file shrank, or a signal) is finished with plain calls.
    complete(reads, [&](uint64_t data, int res) {
      const size_t i = data >> 3;
      const bool tail = (data >> 2) & 1;
      Item& item = items[i];
      char* buf = tail ? item.tail : item.head;
      const size_t len = tail ? item.tailLength : item.headLength;
      const off_t at = tail ? tailOffset(item) : 0;
      bool done = false;
      if (res >= 0 && static_cast<size_t>(res) == len) {
        done = true;
      } else if (res >= 0 || res == -EINTR || res == -EAGAIN) {
        const size_t got = res > 0 ? static_cast<size_t>(res) : 0;
        done = preadFully(fds[i], buf + got, len - got, at + static_cast<off_t>(got));
        if (!done) item.error = errno;
      } else {
        item.error = -res;
      }
      if (!done) good_[i] = false;
      ++parts_[i];
    });
    if (broken) return abandon(items);
    unsigned closes = 0;
    for (size_t i = 0; i < n; ++i) {
      if (fds[i] < 0) continue;
      const unsigned expected = items[i].tailLength > 0 ? 2 : 1;
      items[i].ok = good_[i] && parts_[i] == expected;
      io_uring_prep_close(sqe(tag(Close, i)), fds[i]);
      ++closes;
    }
    // Closing needs no answer: the completions are collected with the next
    // round's, and the descriptors are gone once the submit returns.
    io_uring_submit(&ring);
    closesInFlight += closes;
  }

  // The ring failed mid-round: this round's items count as unread (so they
  // match nothing), and what was opened is closed.
  void abandon(std::span<Item> items) {
    for (size_t i = 0; i < items.size(); ++i) {
      if (fds[i] >= 0) close(fds[i]);
      items[i].ok = false;
      items[i].error = brokenBy;
    }
  }

  std::vector<bool> good_;
  std::vector<unsigned> parts_;
};

#else

struct FileBatch::Ring {};

#endif

FileBatch::FileBatch(Mode mode) : wantRing_(mode == Mode::Best) {}

FileBatch::~FileBatch() = default;

// The ring is made on first use: a worker that never reads costs nothing.
void FileBatch::makeRing() const {
  if (!wantRing_) return;
  wantRing_ = false;
#ifdef TWINSWEEP_HAVE_URING
  auto ring = std::make_unique<Ring>();
  if (io_uring_queue_init(Ring::kEntries, &ring->ring, 0) == 0) {
    ring->live = true;
    ring_ = std::move(ring);
  }
#endif
}

bool FileBatch::batched() const {
  makeRing();
  return ring_ != nullptr;
}

void FileBatch::read(int dir, std::span<Item> items) {
  makeRing();
#ifdef TWINSWEEP_HAVE_URING
  // A round of the ring is three waits on it, and its opens may go to the
  // kernel's worker threads: for a few files, plain calls answer sooner.
  constexpr size_t kFewest = 5;
  if (ring_ && items.size() >= kFewest) {
    size_t at = 0;
    while (at < items.size() && !ring_->broken) {
      const size_t n = std::min(Ring::kChunk, items.size() - at);
      ring_->readChunk(dir, items.subspan(at, n));
      at += n;
    }
    if (!ring_->broken) return;
    ring_.reset();  // plain calls from here on
    for (; at < items.size(); ++at) readPlain(dir, items[at]);
    return;
  }
#endif
  for (Item& item : items) readPlain(dir, item);
}

}  // namespace platform
