#pragma once
// Where a file's bytes lie on disk, and the kernel's deduplication, for
// copy-on-write file systems (btrfs, XFS with reflink) on which two files can
// share their storage.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct Extent {
  uint64_t logical = 0;   // offset in the file
  uint64_t physical = 0;  // offset on the device
  uint64_t length = 0;
  uint32_t flags = 0;     // FIEMAP_EXTENT_*
};

// The file's data extents (FS_IOC_FIEMAP, after syncing the file so that
// delayed allocations have a place), neighbours that continue each other
// merged into one. Nothing when the file system does not answer.
std::optional<std::vector<Extent>> fileExtents(int fd);
std::optional<std::vector<Extent>> fileExtents(const std::string& path);

// Whether a file system of this kind can let two files share extents.
bool mayShareExtents(const std::string& path);

// True when both lists describe the very same storage: every extent is
// marked shared, has a real place on the device, and the two files map the
// same offsets to the same places.
bool sameSharedStorage(const std::vector<Extent>& a, const std::vector<Extent>& b);
bool sharesStorage(const std::string& a, const std::string& b);

// The outcome of cloneRange.
struct CloneResult {
  enum class Status {
    Done,         // dest now shares source's storage over the whole length
    Differs,      // the kernel found the contents unequal; nothing more was done
    Unsupported,  // this file system (or pair of files) cannot share storage
    Failed,       // another error; see error
  };
  Status status = Status::Failed;
  uint64_t bytesDeduped = 0;
  int error = 0;  // errno for Unsupported and Failed
};

// FIDEDUPERANGE: makes the first `length` bytes of destFd share sourceFd's
// storage. The kernel locks and compares the ranges itself, so a file that
// changed meanwhile is refused (Differs), never overwritten. The length is
// handed over in pieces the kernel accepts in one call.
CloneResult cloneRange(int sourceFd, int destFd, uint64_t length);

}  // namespace platform

namespace platform {

// Whether files of an open folder's file system can share storage.
enum class SharingAbility {
  Yes,
  No,       // not a copy-on-write file system, or one made without reflink
  Unknown,  // a copy-on-write kind, but no probe file could be made there
};

// Decided by the file system's kind and, for the kinds that may, by
// deduplicating two one-block files made there without names (O_TMPFILE):
// an XFS made without reflink is of the right kind but refuses.
SharingAbility storageSharingAt(int dirFd);

}  // namespace platform
