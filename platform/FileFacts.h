#pragma once
// What the scan asks of an item, read with lstat/statx: a symbolic link is
// never followed.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class ItemKind {
  Regular,  // a regular file
  Folder,   // an ordinary folder
  Package,  // a folder with a bundle extension (see isPackageExtension)
  Other,    // symbolic links, FIFOs, sockets, devices, unreadable items
};

struct FileFacts {
  ItemKind kind = ItemKind::Other;
  uint64_t allocatedSize = 0;  // st_blocks * 512
  uint64_t dataSize = 0;       // st_size
  dev_t device = 0;
  ino_t inode = 0;
  nlink_t linkCount = 0;
  mode_t mode = 0;
  int64_t modifiedNanos = 0;              // st_mtim as nanoseconds since 1970
  std::optional<double> creationSeconds;  // birth time where recorded
  int64_t changedNanos = 0;               // st_ctim

  bool isFolderLike() const { return kind == ItemKind::Folder || kind == ItemKind::Package; }
};

// Answers nothing when the item cannot be examined (gone, no permission above it).
std::optional<FileFacts> lstatFacts(const std::string& path);
// The same for an entry of an open folder (openat-relative), for deep trees.
std::optional<FileFacts> lstatFactsAt(int dirFd, const char* name);
// The facts of an open descriptor (kind Regular, Folder or Other).
std::optional<FileFacts> factsOfOpen(int fd);
// What the facts of an open descriptor say of the regular file a walk saw
// with these facts: the same file, size and times; gone (its last name went
// since, which also moves its change time); or another file, or changed.
enum class SinceWalk { Unchanged, Gone, Changed };
inline SinceWalk sinceWalk(const FileFacts& facts, uint64_t device, uint64_t inode, uint64_t size,
                           int64_t modifiedNanos, int64_t changedNanos) {
  if (facts.kind != ItemKind::Regular) return SinceWalk::Changed;
  if (facts.linkCount == 0) return SinceWalk::Gone;
  const bool same = facts.device == device && facts.inode == inode && facts.dataSize == size &&
                    facts.modifiedNanos == modifiedNanos && facts.changedNanos == changedNanos;
  return same ? SinceWalk::Unchanged : SinceWalk::Changed;
}

// macOS bundles met on Linux disks: the extension alone decides, without
// regard to case. "framework" is not one of them.
bool isPackageExtension(std::string_view extension);

// Hidden as the Linux file managers show it: a leading "." or a line in the
// folder's ".hidden" file.
bool isHidden(const std::string& path);
// Names listed in a folder's ".hidden" file, one per line.
bool hiddenFileLists(const std::string& folder, std::string_view name);

// Every item a deep walk of a folder meets, summing one of the two sizes;
// stops at the first error (unreadable folder) and says so.
struct ContentSize {
  uint64_t bytes = 0;
  uint64_t items = 0;  // entries met below the folder, folders included
  bool complete = true;
  int error = 0;  // when not complete: the errno of the call that failed
};
enum class SizeResource { Allocated, Data };
ContentSize contentSize(const std::string& folder, SizeResource resource);
// The same for an entry of an open folder (openat-relative), for deep trees.
ContentSize contentSizeAt(int dirFd, const char* name, SizeResource resource);

}  // namespace platform
