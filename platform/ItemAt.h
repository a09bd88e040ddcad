#pragma once
// Items reached by descriptor: folders opened one name at a time from "/"
// without following links, items examined and changed relative to the open
// folder that holds them. What removal acts through, so that a folder
// swapped for a link on the way is noticed and paths of any length work.
// Every call returns 0 or the errno value of the call that failed.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/FileOps.h"
#include "platform/UniqueFd.h"

namespace platform {

// What identifies an item and tells whether it changed.
struct ItemStat {
  mode_t type = 0;  // st_mode & S_IFMT
  dev_t device = 0;
  ino_t inode = 0;
  dev_t rdev = 0;
  uint64_t size = 0;
  int64_t modifiedNanos = 0;
  int64_t changedNanos = 0;
  uint64_t mountId = 0;  // 0 when the kernel does not tell
  bool isDir() const;
  bool isRegular() const;
  bool isLink() const;
  bool isSpecial() const;  // socket, FIFO or device node
  // Same item, unchanged: kind, device, inode, size and both times.
  bool sameAs(const ItemStat& o) const;
  // Same item (device and inode), whatever happened to it.
  bool sameInode(const ItemStat& o) const { return device == o.device && inode == o.inode; }
};

// The entry `name` of an open folder, not followed when it is a link.
int statAt(int dirFd, const std::string& name, ItemStat& out);
// An open descriptor's item.
int statOpen(int fd, ItemStat& out);

// Opens the folder that holds `path` (absolute or relative to the current
// folder), one name at a time without following links: ELOOP or ENOTDIR
// when a name on the way is a link or no folder. `name` gets the last name.
int openParent(const std::string& path, UniqueFd& parent, std::string& name);
// The same, asking `spelled(folderFd, name)` about every folder name on the
// way before it is opened; a non-zero answer ends the walk with that value.
int openParent(const std::string& path, UniqueFd& parent, std::string& name,
               const std::function<int(int folderFd, const std::string& name)>& spelled);
// The folder at an absolute path in one call, no link followed anywhere on
// the way (ELOOP); ENOSYS where the kernel cannot, for the caller to walk.
// Names are not checked for their spelling.
int openFolderPath(const std::string& absolute, UniqueFd& out);
// A folder entry of an open folder, not followed (ELOOP/ENOTDIR otherwise).
int openFolderAt(int dirFd, const std::string& name, UniqueFd& out);
// A regular file of an open folder for reading, not followed.
int openFileAt(int dirFd, const std::string& name, UniqueFd& out);

// Whether `name` is, byte for byte, one of the folder's entries (a folder
// that ignores case also opens other spellings of it).
int isExactEntry(int dirFd, const std::string& name, bool& exact);
// The names of an open folder's entries, "." and ".." left out.
int listNames(int dirFd, std::vector<std::string>& names);

}  // namespace platform
