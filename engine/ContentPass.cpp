// The content pass: the regular files the walk left turn into content keys,
// reading as little of each as tells it apart.
//
//   generation        what it takes            what it leaves
//   ----------------  -----------------------  ------------------------------
//   sizeClasses       the pending files        identities (one per inode) in
//                     (one thread, a sort)     classes of one size; a size
//                                              of its own is a unique key
//   firstRead         every identity           small files: their full digest;
//                     (the cache first, then   larger ones: a fast hash of the
//                     the pool, by folder)     first and last blocks; births
//   quickHashSplit    the open identities      alone with their fast hash:
//                     (one thread)             an inode key; the rest: needs
//                                              a full digest
//   fullDigests       those not digested yet   full digests, lanes per worker;
//                     (the pool, by folder)    a run's other files compared
//                                              with the bytes of its first
//   storeResults      every identity           keys on the nodes, birth times
//                     (one thread)             for the records, the cache
//
//   calling thread ──┬── worker 1: batch, batch, ...  ──┬── next generation
//                    ├── worker 2: batch, ...           │
//                    └── worker n (one per core) ───────┘
//
// Each pool generation hands out batches of a few files of one folder,
// largest first, and joins before the next begins. A stop ends every
// generation at its next batch. After a stop in the first read nothing is
// stored; after one in the full digests, what was learnt by then is (every
// stored digest is of a whole file's content).
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <tuple>

#include "engine/Parallel.h"
#include "engine/ScanStages.h"
#include "platform/ContentCache.h"
#include "platform/Digest.h"
#include "platform/DirWalk.h"
#include "platform/FileBatch.h"
#include "platform/FileFacts.h"
#include "platform/Md5Lanes.h"
#include "platform/PageBuffer.h"
#include "platform/UniqueFd.h"

namespace engine::detail {

namespace {

constexpr double kNoBirth = std::numeric_limits<double>::quiet_NaN();
constexpr uint64_t kWhole = 64 * 1024;
constexpr uint64_t kBlock = 4096;

// What every generation reads.
struct Pass {
  CandidateTable::Impl& table;
  ScanCounters& counters;
  const std::atomic<bool>& stop;
  unsigned threads;
  // How many files a worker may hold open at once, besides its folder's.
  unsigned openFiles = 1;
  // How many files may follow one being digested (see fullDigests).
  unsigned followers = 0;
  // The content cache answers for files whose facts have not changed since
  // an earlier scan read them: those skip the first read, and the full
  // digests too when their digest is known. None: not consulted.
  std::shared_ptr<platform::ContentCache> cache;
  bool stopped() const { return stop.load(std::memory_order_relaxed); }
};

// One file, under one or more paths; its key goes to its first path's node.
// 24 bytes: there is one for nearly every file of a scan.
struct Identity {
  uint32_t begin = 0;  // in files; its paths end where the next identity's begin
  enum State : uint8_t { Open, Final, Failed } state = Open;
  bool digested = false;  // its full digest was taken in the first read (or known)
  bool cached = false;    // the content cache knew it
  uint64_t quick = 0;
  double created = kNoBirth;  // its birth time, read in the first read
};
static_assert(sizeof(Identity) == 24);

struct Identities {
  CandidateTable::Impl* table = nullptr;
  std::vector<uint32_t> files;  // nodes by size, device, inode; only sizes that more files share
  std::vector<Identity> ids;
  std::vector<std::pair<uint32_t, uint32_t>> classes;  // ranges of ids of one size

  uint32_t endOf(uint32_t i) const { return i + 1 < ids.size() ? ids[i + 1].begin : static_cast<uint32_t>(files.size()); }

  const Node& nodeOf(const Identity& id) const { return table->nodes[files[id.begin]]; }
  uint64_t sizeOf(const Identity& id) const { return nodeOf(id).dataSize; }
  Key& keyOf(const Identity& id) { return table->nodes[files[id.begin]].key; }
  uint32_t parentOf(uint32_t i) const { return nodeOf(ids[i]).parent; }
};

// The identities whose fast hash another of their size shares: they need a
// full digest, which those in toRead and followers have yet to get. Those in
// toRead are digested; each follower follows one of them (in follows),
// compared with its bytes as they are read.
struct Split {
  struct Follow {
    uint32_t leader, from, to;  // followers[from, to)
  };
  std::vector<uint32_t> full;
  std::vector<uint32_t> toRead;
  std::vector<uint32_t> followers;
  std::vector<Follow> follows;  // by leader
};

// ---------------------------------------------------------------------------
// Batches: files are opened folder by folder, relative to their folder: one
// path walk per folder, not per file. A batch is a few files of one folder.

struct Batch {
  uint32_t from, to;  // in order
  uint64_t bytes;
};

struct Batches {
  std::vector<uint32_t> order;  // identities folder by folder
  std::vector<Batch> batches;   // largest first
};

Batches batchesOf(const Identities& c, const std::vector<uint32_t>& which) {
  Batches out;
  // Folder by folder, keeping the given order within a folder.
  std::vector<uint64_t> keys(which.size());
  for (size_t k = 0; k < which.size(); ++k) keys[k] = uint64_t{c.parentOf(which[k])} << 32 | k;
  std::sort(keys.begin(), keys.end());
  out.order.resize(which.size());
  for (size_t k = 0; k < keys.size(); ++k) out.order[k] = which[static_cast<uint32_t>(keys[k])];
  const auto& order = out.order;
  for (uint32_t i = 0; i < order.size();) {
    uint32_t j = i;
    uint64_t bytes = 0;
    // Few files and few bytes to a batch, so that the pool stays busy.
    while (j < order.size() && j - i < 64 && bytes < (8u << 20) && c.parentOf(order[j]) == c.parentOf(order[i]))
      bytes += c.sizeOf(c.ids[order[j++]]);
    out.batches.push_back({i, j, bytes});
    i = j;
  }
  // Largest batches first, so that no big file starts last and runs alone.
  std::stable_sort(out.batches.begin(), out.batches.end(),
                   [](const Batch& a, const Batch& b) { return a.bytes > b.bytes; });
  return out;
}

platform::UniqueFd openBatchFolder(const Identities& c, const Batches& b, const Batch& batch) {
  return platform::UniqueFd(platform::openDirectoryDeep(c.table->pathOf(c.parentOf(b.order[batch.from]))));
}

// The identity is left out of grouping (see ScanErrors).
void failed(const Identities& c, Identity& id, int error, const char* what) {
  id.state = Identity::Failed;
  c.table->itemErrors.itemFailed([&] { return c.table->pathOf(c.files[id.begin]); }, error, what);
}

// What a read that stopped short says: an error, or a file that shrank.
void readFailed(const Identities& c, Identity& id, int error) {
  failed(c, id, error, error != 0 ? "could not be read" : "changed while it was read");
}

// A regular file's descriptor, or none (and the identity failed); born,
// when given, takes the file's birth time.
platform::UniqueFd openIdentity(const Identities& c, int dir, Identity& id, double* born = nullptr) {
  const Node& n = c.nodeOf(id);
  platform::UniqueFd fd(dir >= 0 ? openat(dir, std::string(c.table->nameOf(n)).c_str(),
                                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)
                                 : platform::openFileDeep(c.table->pathOf(c.files[id.begin])));
  if (!fd.valid()) {
    failed(c, id, errno, "could not be read");
    return fd;
  }
  // O_NONBLOCK changes nothing for a regular file's reads. What is read must
  // be the file the walk saw, unchanged: its digest is kept under those facts.
  const auto facts = platform::factsOfOpen(fd.get());
  if (!facts) {
    const int error = errno;
    fd.reset();
    failed(c, id, error, "could not be read");
    return fd;
  }
  switch (platform::sinceWalk(*facts, c.table->deviceOf(n), n.inode, n.dataSize, n.modifiedNanos, n.changedNanos)) {
    case platform::SinceWalk::Unchanged:
      if (born) *born = facts->creationSeconds.value_or(kNoBirth);
      break;
    case platform::SinceWalk::Gone:  // as if it could not be opened
      fd.reset();
      failed(c, id, ENOENT, "could not be read");
      break;
    case platform::SinceWalk::Changed:
      fd.reset();
      failed(c, id, 0, "changed while it was read");
      break;
  }
  return fd;
}

// Runs work(nextBatch) once on every worker of the pool; nextBatch() hands
// out the batches, largest first, then nothing.
template <typename Work>
void onWorkers(const Pass& pass, const std::vector<Batch>& batches, Work&& work) {
  std::atomic<size_t> next{0};
  parallelFor(std::min<size_t>(pass.threads, batches.size()), pass.threads, [&](size_t) {
    work([&]() -> const Batch* {
      const size_t b = next.fetch_add(1, std::memory_order_relaxed);
      return b < batches.size() && !pass.stopped() ? &batches[b] : nullptr;
    });
  });
}

// ---------------------------------------------------------------------------
// The content cache

platform::ContentCacheKey cacheKeyOf(const Identities& c, const Identity& id) {
  const Node& n = c.nodeOf(id);
  return platform::ContentCacheKey{c.table->deviceOf(n), n.inode, n.dataSize, n.modifiedNanos, n.changedNanos};
}

std::pair<platform::ContentCacheKey, platform::ContentCacheEntry> learnt(Identities& c, const Identity& id) {
  platform::ContentCacheEntry e;
  e.quick = id.quick;
  // Only a digest of the content: a file alone with its fast hash is final
  // under its inode's key.
  if ((id.digested || id.state == Identity::Final) && c.keyOf(id).form == KeyForm::File) e.md5 = c.keyOf(id).digest;
  if (!std::isnan(id.created)) e.created = id.created;
  return std::make_pair(cacheKeyOf(c, id), e);
}

// The identities the cache does not answer for, to be read.
std::vector<uint32_t> lookUpCache(const Pass& pass, Identities& c) {
  std::vector<uint32_t> toRead;
  toRead.reserve(c.ids.size());
  if (!pass.cache) {
    for (uint32_t i = 0; i < c.ids.size(); ++i) toRead.push_back(i);
    return toRead;
  }
  // Identities are in size order: those of size 0, never asked, come first.
  const uint32_t firstAsked = static_cast<uint32_t>(
      std::partition_point(c.ids.begin(), c.ids.end(), [&](const Identity& id) { return c.sizeOf(id) == 0; }) -
      c.ids.begin());
  for (uint32_t i = 0; i < firstAsked; ++i) toRead.push_back(i);
  const size_t askedCount = c.ids.size() - firstAsked;
  constexpr size_t kChunk = 4096;
  const size_t chunks = (askedCount + kChunk - 1) / kChunk;
  std::atomic<uint64_t> hits{0};
  parallelFor(chunks, pass.threads, [&](size_t chunk) {
    const size_t from = firstAsked + chunk * kChunk, to = std::min(c.ids.size(), from + kChunk);
    std::vector<platform::ContentCacheKey> keys;
    keys.reserve(to - from);
    for (size_t k = from; k < to; ++k) keys.push_back(cacheKeyOf(c, c.ids[k]));
    const auto found = pass.cache->lookup(keys);
    uint64_t n = 0;
    for (size_t k = from; k < to; ++k) {
      const auto& e = found[k - from];
      if (!e) continue;
      Identity& id = c.ids[k];
      id.cached = true;
      id.quick = e->quick;
      id.created = e->created.value_or(kNoBirth);
      if (e->md5) {
        c.keyOf(id) = fileKey(*e->md5);
        id.digested = true;
      }
      ++n;
    }
    hits.fetch_add(n, std::memory_order_relaxed);
  });
  for (uint32_t i = firstAsked; i < c.ids.size(); ++i)
    if (!c.ids[i].cached) toRead.push_back(i);
  pass.counters.cacheHits.fetch_add(hits.load(), std::memory_order_relaxed);
  pass.counters.cacheMisses.fetch_add(askedCount - hits.load(), std::memory_order_relaxed);
  return toRead;
}

// What the pass learnt, in one write: a write transaction ends with a sync
// of the file. It runs on a thread of its own while the grouping goes on
// (the table waits for it when cleared); where no thread can start, here.
void storeInCache(const Pass& pass, Identities& c, const std::vector<uint32_t>& firstRead, const Split& split) {
  if (!pass.cache) return;
  std::vector<std::pair<platform::ContentCacheKey, platform::ContentCacheEntry>> entries;
  for (uint32_t i : firstRead) {
    const Identity& id = c.ids[i];
    if (id.state != Identity::Failed && c.sizeOf(id) > 0) entries.push_back(learnt(c, id));
  }
  // Those the cache answered in the first read, now with their digest.
  for (const auto& digested : {std::span<const uint32_t>(split.toRead), std::span<const uint32_t>(split.followers)})
    for (uint32_t i : digested)
      if (c.ids[i].cached && c.ids[i].state == Identity::Final) entries.push_back(learnt(c, c.ids[i]));
  if (entries.empty()) return;
  auto write = [cache = pass.cache, entries = std::move(entries)] { cache->record(entries); };
  c.table->finishCacheWrite();
  try {
    c.table->cacheWrite = std::thread(write);
  } catch (const std::system_error&) {
    write();
  }
}

// ---------------------------------------------------------------------------
// The generations

// Equal content needs equal size: a file whose size nothing else has is
// never read. Hard links are read once.
Identities sizeClasses(CandidateTable::Impl& table, std::vector<uint32_t>&& pending, unsigned threads) {
  auto& nodes = table.nodes;
  Identities c;
  c.table = &table;
  auto& files = c.files;
  // Where a size and where a file begins in files, read off the sorted
  // values: walking the sorted nodes again would be a random read of the
  // table for every file, on one thread.
  constexpr uint8_t kNewSize = 1, kNewFile = 2;
  std::vector<uint8_t> starts;
  {
    // Sorted by value, not through the nodes: a million random reads of the
    // table cost more than the sort. Split in place, not merged: a merge would
    // need as much memory again, at the time the scan holds the most. The
    // sorted values go before the identities are made, for the same reason.
    struct Order {
      uint64_t size, device, inode;
      uint32_t node;
    };
    // From the kernel, so that its pages are gone once sorted.
    const size_t n = pending.size();
    const std::unique_ptr<Order[], BlockUnmap<Order>> order(mapBlock<Order>(std::max<size_t>(n, 1)),
                                                            BlockUnmap<Order>{std::max<size_t>(n, 1)});
    parallelForBlocks(n, 4096, threads, [&](size_t i) {
      const Node& node = nodes[pending[i]];
      order[i] = {node.dataSize, table.deviceOf(node), node.inode, pending[i]};
    });
    pending = {};
    parallelSort(order.get(), order.get() + n, threads, [](const Order& x, const Order& y) {
      return std::tie(x.size, x.device, x.inode, x.node) < std::tie(y.size, y.device, y.inode, y.node);
    });
    reserveTouched(files, n);
    reserveTouched(starts, n);
    files.resize(n);
    starts.resize(n);
    parallelForBlocks(n, 4096, threads, [&](size_t i) {
      files[i] = order[i].node;
      const bool newSize = i == 0 || order[i - 1].size != order[i].size;
      const bool newFile = newSize || order[i - 1].device != order[i].device || order[i - 1].inode != order[i].inode;
      starts[i] = (newSize ? kNewSize : 0) | (newFile ? kNewFile : 0);
    });
  }
  const size_t n = files.size();
  auto alone = [&](size_t i) { return (starts[i] & kNewSize) && (i + 1 == n || (starts[i + 1] & kNewSize)); };
  // Files of a size of their own get their key now and leave files below.
  parallelForBlocks(n, 4096, threads, [&](size_t i) {
    if (alone(i)) nodes[files[i]].key = uniqueKey();
  });
  // The identities and classes, made in blocks cut where a size begins:
  // each block counts what it keeps, then writes its identities and classes
  // at its place and moves its kept files to the front of its own range;
  // the ranges are joined in order after (each moves down, never over one
  // not yet moved).
  constexpr size_t kFiles = size_t(1) << 16;
  std::vector<size_t> cut{0};
  for (size_t at = kFiles; at < n; at += kFiles) {
    size_t k = std::max(at, cut.back() + 1);
    while (k < n && !(starts[k] & kNewSize)) ++k;
    if (k < n) cut.push_back(k);
  }
  cut.push_back(n);
  struct Counts {
    size_t files = 0, ids = 0, classes = 0;
  };
  const size_t blocks = cut.size() - 1;
  std::vector<Counts> before(blocks + 1);
  auto eachClass = [&](size_t b, auto&& body) {
    for (size_t i = cut[b]; i < cut[b + 1];) {
      size_t j = i + 1;
      while (j < n && !(starts[j] & kNewSize)) ++j;
      if (j - i > 1) body(i, j);
      i = j;
    }
  };
  parallelFor(blocks, threads, [&](size_t b) {
    Counts counts;  // apart from the other blocks' counts, which share its cache line
    eachClass(b, [&](size_t i, size_t j) {
      counts.files += j - i;
      for (size_t k = i; k < j; ++k) counts.ids += (starts[k] & kNewFile) != 0;
      ++counts.classes;
    });
    before[b + 1] = counts;
  });
  for (size_t b = 0; b < blocks; ++b) {
    before[b + 1].files += before[b].files;
    before[b + 1].ids += before[b].ids;
    before[b + 1].classes += before[b].classes;
  }
  reserveTouched(c.ids, before[blocks].ids);
  c.ids.resize(before[blocks].ids);
  c.classes.resize(before[blocks].classes);
  parallelFor(blocks, threads, [&](size_t b) {
    size_t to = cut[b], id = before[b].ids, cls = before[b].classes;
    eachClass(b, [&](size_t i, size_t j) {
      const auto from = static_cast<uint32_t>(id);
      for (size_t k = i; k < j; ++k) {
        if (starts[k] & kNewFile) c.ids[id++].begin = static_cast<uint32_t>(before[b].files + (to - cut[b]));
        files[to++] = files[k];
      }
      c.classes[cls++] = {from, static_cast<uint32_t>(id)};
    });
  });
  for (size_t b = 0; b < blocks; ++b)
    if (before[b].files != cut[b])
      std::memmove(files.data() + before[b].files, files.data() + cut[b],
                   (before[b + 1].files - before[b].files) * sizeof(uint32_t));
  const size_t kept = before[blocks].files;
  starts = {};
  files.resize(kept);
  files.shrink_to_fit();
  return c;
}

// One worker of the first read: small files are read whole and digested at
// once (held back until the digester's lanes can be filled), larger ones get
// a fast hash of their first and last blocks. The files of a folder are
// opened and read in batches, with few system calls.
class FirstReader {
 public:
  FirstReader(const Pass& pass, Identities& c)
      : pass_(pass), c_(c), held_(heldFor(pass.threads)), heldBuffer_(held_), blocksBuffer_(kItems * 2 * kBlock) {}

  void batch(const Batches& b, const Batch& batch) {
    // A file alone in its batch is opened by its path: opening its folder
    // first was a second walk of the same path. A changed rescan's files
    // are mostly alone.
    const platform::UniqueFd dir =
        batch.to - batch.from == 1 ? platform::UniqueFd() : openBatchFolder(c_, b, batch);
    for (uint32_t k = batch.from; k < batch.to && !pass_.stopped(); ++k) {
      const uint32_t i = b.order[k];
      Identity& id = c_.ids[i];
      const uint64_t size = c_.sizeOf(id);
      // Nothing to read, and pseudo-files of size 0 (/proc) may never end.
      if (size == 0) {
        static const Key emptyFile = textKey(KeyForm::File, {});
        c_.keyOf(id) = emptyFile;
        id.digested = true;
        continue;
      }
      if (!dir.valid()) byPath(i, id, size);
      else queue(dir.get(), i, id, size);
    }
    if (dir.valid()) readItems(dir.get());
  }

  void finish() {
    if (!pass_.stopped()) digestHeld();
  }

 private:
  // Small files held for the digester: enough to fill its lanes even with
  // files near kWhole, where few workers run; within a few MiB in all where
  // many do.
  static size_t heldFor(unsigned threads) {
    return std::clamp<size_t>((size_t{4} << 20) / std::max(1u, threads), 256u << 10, 2u << 20);
  }
  static constexpr size_t kItems = 64;
  struct Held {
    uint32_t id;
    size_t at, size;
  };

  char* held() const { return heldBuffer_.data(); }

  void digestHeld() {
    std::vector<std::string_view> views;
    views.reserve(heldFiles_.size());
    for (const Held& h : heldFiles_) views.emplace_back(held() + h.at, h.size);
    const auto digests = lanes_.digests(views);
    for (size_t k = 0; k < heldFiles_.size(); ++k) {
      Identity& id = c_.ids[heldFiles_[k].id];
      c_.keyOf(id) = fileKey(digests[k]);
      std::memcpy(&id.quick, digests[k].data(), sizeof id.quick);
      id.digested = true;
    }
    heldFiles_.clear();
    used_ = 0;
  }

  void readItems(int dir) {
    for (size_t k = 0; k < items_.size(); ++k) items_[k].name = names_[k].c_str();
    reader_.read(dir, items_);
    for (size_t k = 0; k < items_.size(); ++k) {
      const platform::FileBatch::Item& item = items_[k];
      Identity& id = c_.ids[itemIds_[k]];
      id.created = item.creationSeconds.value_or(kNoBirth);
      if (!item.ok) readFailed(c_, id, item.error);
      else if (item.tailLength == 0)
        heldFiles_.push_back({itemIds_[k], static_cast<size_t>(item.head - held()), item.size});
      else id.quick = platform::fastHash64(item.head, 2 * kBlock);
    }
    items_.clear();
    itemIds_.clear();
    names_.clear();
    blocksUsed_ = 0;
  }

  // A file alone, or one whose folder cannot be opened: by its path.
  void byPath(uint32_t i, Identity& id, uint64_t size) {
    const platform::UniqueFd fd = openIdentity(c_, -1, id, &id.created);
    if (!fd.valid()) return;
    if (size <= kWhole) {
      if (used_ + size > held_) digestHeld();
      if (platform::preadFully(fd.get(), held() + used_, size, 0)) {
        heldFiles_.push_back({i, used_, size});
        used_ += size;
      } else {
        readFailed(c_, id, errno);
      }
    } else {
      char buf[2 * kBlock];
      if (platform::preadFully(fd.get(), buf, kBlock, 0) &&
          platform::preadFully(fd.get(), buf + kBlock, kBlock, static_cast<off_t>(size - kBlock)))
        id.quick = platform::fastHash64(buf, sizeof buf);
      else readFailed(c_, id, errno);
    }
  }

  void queue(int dir, uint32_t i, const Identity& id, uint64_t size) {
    platform::FileBatch::Item item;
    const Node& n = c_.nodeOf(id);
    item.size = size;
    item.device = c_.table->deviceOf(n);
    item.inode = n.inode;
    item.modifiedNanos = n.modifiedNanos;
    item.changedNanos = n.changedNanos;
    if (size <= kWhole) {
      if (used_ + size > held_) {
        readItems(dir);
        digestHeld();
      }
      item.head = held() + used_;
      item.headLength = size;
      used_ += size;
    } else {
      item.head = blocksBuffer_.data() + blocksUsed_;
      item.headLength = kBlock;
      item.tail = item.head + kBlock;
      item.tailLength = kBlock;
      blocksUsed_ += 2 * kBlock;
    }
    items_.push_back(item);
    itemIds_.push_back(i);
    names_.emplace_back(c_.table->nameOf(c_.nodeOf(id)));
    if (items_.size() >= std::min<size_t>(kItems, pass_.openFiles)) readItems(dir);
  }

  const Pass& pass_;
  Identities& c_;
  const size_t held_;
  platform::Md5Lanes lanes_;
  platform::FileBatch reader_;
  const platform::PageBuffer heldBuffer_, blocksBuffer_;
  size_t used_ = 0, blocksUsed_ = 0;
  std::vector<Held> heldFiles_;
  std::vector<platform::FileBatch::Item> items_;
  std::vector<uint32_t> itemIds_;
  std::vector<std::string> names_;
};

// The cache first; what it does not answer for is read, and returned.
std::vector<uint32_t> firstRead(const Pass& pass, Identities& c) {
  std::vector<uint32_t> toRead = lookUpCache(pass, c);
  const Batches b = batchesOf(c, toRead);
  onWorkers(pass, b.batches, [&](auto&& nextBatch) {
    FirstReader reader(pass, c);
    while (const Batch* batch = nextBatch()) reader.batch(b, *batch);
    reader.finish();
  });
  return toRead;
}

// Files alone with their fast hash need no full digest. Classes are split
// in blocks on the pool, each block's lists joined in class order. A block
// is cut by the identities it holds, not by its classes: the small sizes
// have the most files, and blocks of as many classes left the first one
// with half the work.
Split quickHashSplit(const Pass& pass, Identities& c) {
  // A cache line each: the parts are filled side by side.
  struct alignas(64) Part {
    std::vector<uint32_t> full, toRead, followers;
    std::vector<Split::Follow> follows;
    uint64_t toHash = 0, early = 0;
  };
  constexpr size_t kBlock = 16384;
  const size_t classes = c.classes.size();
  std::vector<size_t> cuts{0};  // in classes
  for (size_t k = 0, held = 0; k < classes; ++k) {
    held += c.classes[k].second - c.classes[k].first;
    if (held >= kBlock || k + 1 == classes) {
      cuts.push_back(k + 1);
      held = 0;
    }
  }
  std::vector<Part> parts(cuts.size() - 1);
  parallelFor(parts.size(), pass.threads, [&](size_t p) {
    Part& part = parts[p];
    std::vector<uint32_t> open, unread;
    for (size_t k = cuts[p]; k < cuts[p + 1]; ++k) {
      const auto [from, to] = c.classes[k];
      open.clear();
      for (uint32_t i = from; i < to; ++i)
        if (c.ids[i].state == Identity::Open) open.push_back(i);
      std::sort(open.begin(), open.end(), [&](uint32_t a, uint32_t b) { return c.ids[a].quick < c.ids[b].quick; });
      for (size_t a = 0; a < open.size();) {
        size_t b = a;
        while (b < open.size() && c.ids[open[b]].quick == c.ids[open[a]].quick) ++b;
        if (b - a == 1) {
          Identity& id = c.ids[open[a]];
          const Node& n = c.nodeOf(id);
          c.keyOf(id) = inodeKey(c.table->deviceOf(n), n.inode);
          id.state = Identity::Final;
        } else {
          unread.clear();
          for (size_t k2 = a; k2 < b; ++k2) {
            const uint32_t i = open[k2];
            part.full.push_back(i);
            const uint64_t size = c.sizeOf(c.ids[i]);
            part.toHash += size;
            if (c.ids[i].digested) {
              part.early += size;
              c.ids[i].state = Identity::Final;
            } else {
              unread.push_back(i);
            }
          }
          for (size_t k2 = 0; k2 < unread.size();) {
            const size_t end = std::min(unread.size(), k2 + 1 + pass.followers);
            part.toRead.push_back(unread[k2]);
            if (end - k2 > 1) {
              const auto from = static_cast<uint32_t>(part.followers.size());
              part.followers.insert(part.followers.end(), unread.begin() + static_cast<ptrdiff_t>(k2) + 1,
                                    unread.begin() + static_cast<ptrdiff_t>(end));
              part.follows.push_back({unread[k2], from, static_cast<uint32_t>(part.followers.size())});
            }
            k2 = end;
          }
        }
        a = b;
      }
    }
  });
  Split out;
  size_t full = 0, toRead = 0, followers = 0, follows = 0;
  uint64_t toHash = 0, early = 0;
  for (const Part& p : parts) {
    full += p.full.size();
    toRead += p.toRead.size();
    followers += p.followers.size();
    follows += p.follows.size();
    toHash += p.toHash;
    early += p.early;
  }
  out.full.reserve(full);
  out.toRead.reserve(toRead);
  out.followers.reserve(followers);
  out.follows.reserve(follows);
  for (Part& p : parts) {
    out.full.insert(out.full.end(), p.full.begin(), p.full.end());
    out.toRead.insert(out.toRead.end(), p.toRead.begin(), p.toRead.end());
    const auto base = static_cast<uint32_t>(out.followers.size());
    out.followers.insert(out.followers.end(), p.followers.begin(), p.followers.end());
    for (const Split::Follow& f : p.follows) out.follows.push_back({f.leader, base + f.from, base + f.to});
    p = Part{};
  }
  std::sort(out.follows.begin(), out.follows.end(),
            [](const Split::Follow& x, const Split::Follow& y) { return x.leader < y.leader; });
  pass.counters.bytesToHash.fetch_add(toHash, std::memory_order_relaxed);
  pass.counters.bytesHashed.fetch_add(early, std::memory_order_relaxed);
  return out;
}

// How a follower's bytes compare with its leader's.
enum class Compared { Same, Differs, Failed };

// Whether fd holds bytes at offset (errno tells why when a read failed); a
// file that ends first differs.
Compared compareAt(int fd, uint64_t offset, std::string_view bytes, char* buf, size_t room) {
  for (size_t at = 0; at < bytes.size(); at += room) {
    const size_t n = std::min(room, bytes.size() - at);
    if (!platform::preadFully(fd, buf, n, static_cast<off_t>(offset + at)))
      return errno != 0 ? Compared::Failed : Compared::Differs;
    if (std::memcmp(buf, bytes.data() + at, n) != 0) return Compared::Differs;
  }
  return Compared::Same;
}

// Whether fd ends at length.
Compared endsAt(int fd, uint64_t length) {
  char byte;
  if (platform::preadFully(fd, &byte, 1, static_cast<off_t>(length))) return Compared::Differs;
  return errno != 0 ? Compared::Failed : Compared::Same;
}

// Every worker keeps as many files in flight as its digester has lanes,
// taking them batch by batch. The files of a run (one size, the same first
// and last blocks) are nearly always copies: only the leader is digested,
// its followers compared with each piece of it as it is read, and those still
// the same at its end take its digest. A follower that differs is digested on
// its own afterwards; the answer is that of digesting each.
void fullDigests(const Pass& pass, Identities& c, const std::vector<uint32_t>& which,
                 const Split* runs = nullptr) {
  struct Follower {
    uint32_t id;
    platform::UniqueFd fd;
    uint64_t compared = 0;
  };
  struct Leading {
    uint64_t token;
    uint64_t length = 0;
    std::vector<Follower> followers;
  };
  std::mutex againLock;
  std::vector<uint32_t> again;  // followers to digest on their own
  const Batches b = batchesOf(c, which);
  onWorkers(pass, b.batches, [&](auto&& nextBatch) {
    // Each lane holds a file open.
    const unsigned widest = platform::md5LaneWidths().front();
    platform::Md5Lanes lanes(pass.openFiles >= widest ? widest : 1);
    const Batch* batch = nullptr;
    uint32_t k = 0;
    platform::UniqueFd dir;
    std::vector<Leading> leading;
    std::vector<uint32_t> differ;
    constexpr size_t kRoom = 64 * 1024;
    std::unique_ptr<char[]> buf;
    auto leadingOf = [&](uint64_t token) {
      return std::find_if(leading.begin(), leading.end(), [&](const Leading& l) { return l.token == token; });
    };
    // A follower that is not its leader's copy after all.
    auto drop = [&](Follower& f, Compared why) {
      if (why == Compared::Failed) {
        readFailed(c, c.ids[f.id], errno);
      } else {
        differ.push_back(f.id);
        pass.counters.bytesToHash.fetch_add(f.compared, std::memory_order_relaxed);
      }
    };
    // The leader's followers start with it, or on their own when it cannot
    // be read at all.
    auto follow = [&](uint32_t leader, bool opened) {
      if (!runs) return;
      const auto it = std::lower_bound(runs->follows.begin(), runs->follows.end(), leader,
                                       [](const Split::Follow& f, uint32_t id) { return f.leader < id; });
      if (it == runs->follows.end() || it->leader != leader) return;
      const auto members = std::span(runs->followers).subspan(it->from, it->to - it->from);
      if (!opened) {
        differ.insert(differ.end(), members.begin(), members.end());
        return;
      }
      Leading l{leader, 0, {}};
      for (const uint32_t id : members) {
        platform::UniqueFd fd = openIdentity(c, -1, c.ids[id]);
        if (fd.valid()) l.followers.push_back({id, std::move(fd), 0});
      }
      if (!buf) buf = std::make_unique<char[]>(kRoom);
      leading.push_back(std::move(l));
    };
    lanes.run(
        [&](platform::Md5Lanes::Source& source) {
          for (;;) {
            if (!batch || k == batch->to) {
              dir.reset();
              if (!(batch = nextBatch())) return false;
              k = batch->from;
              // A file alone is opened by its path, as in the first read.
              if (batch->to - batch->from > 1) dir = openBatchFolder(c, b, *batch);
            }
            const uint32_t i = b.order[k++];
            Identity& id = c.ids[i];
            platform::UniqueFd fd = openIdentity(c, dir.get(), id);
            follow(i, fd.valid());
            if (!fd.valid()) continue;
            if (c.sizeOf(id) > platform::kDigestBufferSize) posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
            // The digester closes it when done.
            source.fd = fd.release();
            source.token = i;
            return true;
          }
        },
        [&](uint64_t token, const std::optional<platform::Md5Digest>& digest) {
          Identity& id = c.ids[token];
          const int error = errno;
          const auto l = leadingOf(token);
          if (digest) {
            c.keyOf(id) = fileKey(*digest);
            id.state = Identity::Final;
          }
          if (l != leading.end()) {
            for (Follower& f : l->followers) {
              const Compared end = digest ? endsAt(f.fd.get(), l->length) : Compared::Differs;
              if (end != Compared::Same) {
                drop(f, end);
                continue;
              }
              c.keyOf(c.ids[f.id]) = c.keyOf(id);
              c.ids[f.id].state = Identity::Final;
            }
            leading.erase(l);
          }
          if (!digest) readFailed(c, id, error);
        },
        [&](uint64_t token, uint64_t offset, std::string_view bytes) {
          uint64_t n = bytes.size();
          if (const auto l = leadingOf(token); l != leading.end()) {
            auto& fs = l->followers;
            for (size_t m = 0; m < fs.size();) {
              const Compared same = compareAt(fs[m].fd.get(), offset, bytes, buf.get(), kRoom);
              if (same == Compared::Same) {
                fs[m].compared += bytes.size();
                n += bytes.size();
                ++m;
              } else {
                drop(fs[m], same);
                fs.erase(fs.begin() + static_cast<ptrdiff_t>(m));
              }
            }
            l->length = offset + bytes.size();
          }
          pass.counters.bytesHashed.fetch_add(n, std::memory_order_relaxed);
          return !pass.stopped();
        });
    const std::lock_guard<std::mutex> hold(againLock);
    again.insert(again.end(), differ.begin(), differ.end());
  });
  if (!again.empty() && !pass.stopped()) fullDigests(pass, c, again);
}

// The workers together hold at most half the process's descriptors: a file
// that cannot be opened would be left out. Each holds its ring's, its
// folder's and its files'; a follower holds one while its leader is read.
// Where even that is too many, fewer workers run.
void shareDescriptors(Pass& pass) {
  rlimit limit{};
  const uint64_t soft = getrlimit(RLIMIT_NOFILE, &limit) == 0 ? uint64_t{limit.rlim_cur} : 1024;
  constexpr uint64_t kLeast = 4;
  const uint64_t budget = soft / 2;
  pass.threads = static_cast<unsigned>(std::clamp<uint64_t>(budget / kLeast, 1, pass.threads));
  const uint64_t perWorker = std::max(budget / pass.threads, kLeast);
  pass.openFiles = static_cast<unsigned>(perWorker - 2);
  const uint64_t perLane = pass.openFiles / platform::md5LaneWidths().front();
  pass.followers = static_cast<unsigned>(std::clamp<uint64_t>(perLane, 1, 8) - 1);
}

// The keys go to the nodes of every path of each file; the files that may
// form groups keep their birth times for the records, which need not look
// every member up again.
void storeResults(const Pass& pass, Identities& c, const std::vector<uint32_t>& firstRead, const Split& split) {
  storeInCache(pass, c, firstRead, split);
  auto& table = *c.table;
  auto birthKnown = [&](const Identity& id) { return id.state == Identity::Final && !std::isnan(id.created); };
  const bool anyBirth = std::any_of(split.full.begin(), split.full.end(), [&](uint32_t i) { return birthKnown(c.ids[i]); });
  table.created.clear();
  // A word for every node, not a sorted list of pairs: half the room where
  // most files are candidates, and no sort.
  if (anyBirth) {
    reserveTouched(table.created, table.nodes.size());
    table.created.assign(table.nodes.size(), std::numeric_limits<double>::quiet_NaN());
    parallelForBlocks(split.full.size(), 4096, pass.threads, [&](size_t x) {
      const uint32_t i = split.full[x];
      if (!birthKnown(c.ids[i])) return;
      for (uint32_t k = c.ids[i].begin; k < c.endOf(i); ++k) table.created[c.files[k]] = c.ids[i].created;
    });
  }
  // Each identity writes its own nodes: neighbouring blocks never share one.
  parallelForBlocks(c.ids.size(), 4096, pass.threads, [&](size_t i) {
    const Identity& id = c.ids[i];
    const Key key = id.state == Identity::Final ? c.keyOf(id) : uniqueKey();
    for (uint32_t k = id.begin; k < c.endOf(static_cast<uint32_t>(i)); ++k) table.nodes[c.files[k]].key = key;
  });
}

}  // namespace

std::shared_ptr<platform::ContentCache> contentCacheFor(const PreferenceSnapshot& prefs, const WalkOptions& options) {
  if (!prefs.useContentCache) return nullptr;
  return options.cache ? options.cache : platform::sharedContentCache();
}

void makeContentKeys(CandidateTable::Impl& table, std::vector<uint32_t>&& pending, const PreferenceSnapshot& prefs,
                     const WalkOptions& options, ScanCounters& counters, const std::atomic<bool>& stop) {
  Pass pass{table, counters, stop, poolSize(options.threads), 1, 0, nullptr};
  pass.cache = contentCacheFor(prefs, options);

  shareDescriptors(pass);
  Identities files = sizeClasses(table, std::move(pending), pass.threads);
  const std::vector<uint32_t> read = firstRead(pass, files);
  if (pass.stopped()) return;
  const Split split = quickHashSplit(pass, files);
  fullDigests(pass, files, split.toRead, &split);
  storeResults(pass, files, read, split);
}

}  // namespace engine::detail
