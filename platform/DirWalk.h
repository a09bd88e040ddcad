#pragma once
// Folder access for walks that must survive any depth: descriptors and
// openat instead of path texts, which stop working past PATH_MAX.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Opens a folder for reading, never following a symbolic link in its last
// component. Paths longer than PATH_MAX are opened one component at a time,
// each without following links. Answers -1 (errno set) when it cannot.
int openDirectoryDeep(const std::string& path);
// Opens a regular file's path of any length read-only, without following a
// link, without blocking on a FIFO and without taking a terminal; -1 when it
// cannot.
int openFileDeep(const std::string& path);

// The names of one open folder, "." and ".." left out, in the order the file
// system gives them.
struct DirListing {
  std::string names;            // every name followed by a NUL
  std::vector<uint32_t> starts; // offset of each name in names
  size_t size() const { return starts.size(); }
  const char* name(size_t i) const { return names.data() + starts[i]; }
};
// False when the listing could not be read to its end.
bool listDirectory(int dirFd, DirListing& out);

// The names a folder's ".hidden" file lists, one per line, as the Linux file
// managers read it.
std::vector<std::string> readHiddenNames(int dirFd);

}  // namespace platform
