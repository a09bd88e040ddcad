/*
 * Finds where files lie on disk through FIEMAP and lets equal files share storage through
 * FIDEDUPERANGE. The extent lists that fileExtents builds are what sameSharedStorage compares, and
 * sharesStorage joins the two for a pair of paths. Deduplication runs piece by piece in
 * cloneRange, which storageSharingAt also uses on two throwaway files to learn what a folder's
 * file system can do. No state is kept between calls.
 */
#include "platform/Extents.h"

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

namespace {

struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

constexpr uint32_t kExtentsPerCall = 128;
// btrfs takes at most 16 MiB per deduplication call; XFS answers with what it did.
constexpr uint64_t kDedupePiece = 16ull << 20;
// With one of these flags set, an extent's physical offset does not name a place on the device
// that can be compared.
constexpr uint32_t kNoPlace = FIEMAP_EXTENT_UNKNOWN | FIEMAP_EXTENT_DELALLOC | FIEMAP_EXTENT_DATA_INLINE |
                              FIEMAP_EXTENT_DATA_TAIL | FIEMAP_EXTENT_NOT_ALIGNED;

}  // namespace

std::optional<std::vector<Extent>> fileExtents(int fd) {
  const size_t bytes = sizeof(struct fiemap) + kExtentsPerCall * sizeof(struct fiemap_extent);
  std::unique_ptr<struct fiemap, decltype(&std::free)> map(static_cast<struct fiemap*>(std::calloc(1, bytes)), &std::free);
  if (!map) return std::nullopt;
  std::vector<Extent> out;
  uint64_t start = 0;
  for (;;) {
    std::memset(map.get(), 0, bytes);
    // Each round starts where the last extent seen ended, until the kernel flags the last one or
    // maps none: a file of 300 extents takes three calls, giving 128, 128 and 44.
    map->fm_start = start;
    map->fm_length = FIEMAP_MAX_OFFSET - start;
    map->fm_flags = FIEMAP_FLAG_SYNC;
    map->fm_extent_count = kExtentsPerCall;
    if (::ioctl(fd, FS_IOC_FIEMAP, map.get()) != 0) return std::nullopt;
    if (map->fm_mapped_extents == 0) break;
    bool last = false;
    for (uint32_t i = 0; i < map->fm_mapped_extents; ++i) {
      const struct fiemap_extent& e = map->fm_extents[i];
      // The LAST flag tells the position in the list, not the kind of storage; left in, it would
      // keep the final extent from merging with the one before it.
      Extent x{e.fe_logical, e.fe_physical, e.fe_length, e.fe_flags & ~FIEMAP_EXTENT_LAST};
      if (!out.empty()) {
        Extent& prev = out.back();
        // Logical 0, physical 4096, length 8192 followed by logical 8192, physical 12288, length
        // 4096 becomes one extent of 12288 bytes. A length of 0 then marks the second as absorbed.
        if (prev.logical + prev.length == x.logical && prev.physical + prev.length == x.physical && prev.flags == x.flags) {
          prev.length += x.length;
          x.length = 0;
        }
      }
      if (x.length) out.push_back(x);
      if (e.fe_flags & FIEMAP_EXTENT_LAST) last = true;
      start = e.fe_logical + e.fe_length;
    }
    if (last) break;
  }
  return out;
}

std::optional<std::vector<Extent>> fileExtents(const std::string& path) {
  Fd f(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (f.fd < 0) return std::nullopt;
  return fileExtents(f.fd);
}

namespace {
bool mayShareKind(unsigned long type) {
  switch (type) {
    case BTRFS_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case 0xca451a4e:  // bcachefs
    case 0x7461636f:  // OCFS2
      return true;
    default:
      return false;
  }
}
}  // namespace

bool mayShareExtents(const std::string& path) {
  struct statfs s {};
  if (::statfs(path.c_str(), &s) != 0) return false;
  return mayShareKind(static_cast<unsigned long>(s.f_type));
}

bool sameSharedStorage(const std::vector<Extent>& a, const std::vector<Extent>& b) {
  // Files without extents, such as two empty ones, have no storage in common, so equal empty lists
  // still answer false.
  if (a.empty() || a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const Extent &x = a[i], &y = b[i];
    // Both sides must have a real, shared place before the offsets are compared; otherwise two
    // meaningless physical offsets could match by chance.
    for (const Extent* e : {&x, &y})
      if (!(e->flags & FIEMAP_EXTENT_SHARED) || (e->flags & kNoPlace) || e->physical == 0) return false;
    if (x.logical != y.logical || x.physical != y.physical || x.length != y.length) return false;
  }
  return true;
}

bool sharesStorage(const std::string& a, const std::string& b) {
  const auto ea = fileExtents(a);
  if (!ea) return false;
  const auto eb = fileExtents(b);
  return eb && sameSharedStorage(*ea, *eb);
}

// The status starts as Failed, so the early returns that set only an error report a failure. A
// length of 0 makes no ioctl and answers Done.
CloneResult cloneRange(int sourceFd, int destFd, uint64_t length) {
  CloneResult r;
  std::unique_ptr<struct file_dedupe_range, decltype(&std::free)> range(
      static_cast<struct file_dedupe_range*>(
          std::calloc(1, sizeof(struct file_dedupe_range) + sizeof(struct file_dedupe_range_info))),
      &std::free);
  if (!range) {
    r.error = ENOMEM;
    return r;
  }
  uint64_t offset = 0;
  while (offset < length) {
    std::memset(range.get(), 0, sizeof(struct file_dedupe_range) + sizeof(struct file_dedupe_range_info));
    range->src_offset = offset;
    range->src_length = std::min(length - offset, kDedupePiece);
    range->dest_count = 1;
    range->info[0].dest_fd = destFd;
    range->info[0].dest_offset = offset;
    if (::ioctl(sourceFd, FIDEDUPERANGE, range.get()) != 0) {
      r.error = errno;
      r.status = (r.error == EOPNOTSUPP || r.error == ENOTTY || r.error == EXDEV || r.error == EINVAL)
                     ? CloneResult::Status::Unsupported
                     : CloneResult::Status::Failed;
      return r;
    }
    const auto& info = range->info[0];
    // The ioctl can succeed while the one destination was refused: its own status then says so,
    // either as unequal contents or as a negative errno.
    if (info.status == FILE_DEDUPE_RANGE_DIFFERS) {
      r.status = CloneResult::Status::Differs;
      return r;
    }
    if (info.status < 0) {
      r.error = -info.status;
      r.status = r.error == EOPNOTSUPP || r.error == EINVAL ? CloneResult::Status::Unsupported : CloneResult::Status::Failed;
      return r;
    }
    if (info.bytes_deduped == 0) {  // no progress: stop rather than spin
      r.error = EIO;
      return r;
    }
    // The step is what the kernel did, not what was asked, so a short answer is taken up where it
    // stopped. If 40 MiB go as 16, 16 and 8 and the last piece differs, the result is Differs with
    // 32 MiB already shared.
    offset += info.bytes_deduped;
    r.bytesDeduped = offset;
  }
  r.status = CloneResult::Status::Done;
  return r;
}

SharingAbility storageSharingAt(int dirFd) {
  struct statfs s {};
  if (::fstatfs(dirFd, &s) != 0) return SharingAbility::Unknown;
  if (!mayShareKind(static_cast<unsigned long>(s.f_type))) return SharingAbility::No;
  // The files have no names and vanish when their descriptors close, so each way out of the probe
  // leaves the folder as it was.
  Fd a(::openat(dirFd, ".", O_RDWR | O_TMPFILE | O_CLOEXEC, 0600));
  Fd b(::openat(dirFd, ".", O_RDWR | O_TMPFILE | O_CLOEXEC, 0600));
  if (a.fd < 0 || b.fd < 0) return SharingAbility::Unknown;
  const std::string block(4096, 'x');
  for (int fd : {a.fd, b.fd})
    if (::pwrite(fd, block.data(), block.size(), 0) != static_cast<ssize_t>(block.size())) return SharingAbility::Unknown;
  switch (cloneRange(a.fd, b.fd, block.size()).status) {
    case CloneResult::Status::Done: return SharingAbility::Yes;
    case CloneResult::Status::Unsupported: return SharingAbility::No;
    // Differs and Failed prove nothing about the file system itself, so they do not become a No.
    default: return SharingAbility::Unknown;
  }
}

}  // namespace platform
