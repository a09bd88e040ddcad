/*
 * Opens directories and files whose paths may be longer than the kernel takes in one call, lists a
 * directory's entries, and reads the names in its .hidden file. Both open functions go through
 * openDeep, which walks a long absolute path with openat and passes any other straight to open.
 * Listing and .hidden reading work on a directory descriptor the caller already holds, and neither
 * closes it.
 */
#include "platform/DirWalk.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/UniqueFd.h"

namespace platform {
namespace {

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int kFileFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// The record getdents64 writes: d_reclen includes padding and leads to the next record, and d_name
// ends with a null.
struct LinuxDirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

// Walks a long path from "/" one component at a time.
int openParentChain(std::string_view path, std::string_view& last) {
  UniqueFd fd(open("/", kDirFlags));
  if (!fd.valid()) return -1;
  size_t pos = 1;
  for (;;) {
    size_t slash = path.find('/', pos);
    // What follows the final slash is left unopened for the caller, as a view into path; it is
    // empty when path ends in a slash.
    if (slash == std::string_view::npos) {
      last = path.substr(pos);
      return fd.release();
    }
    std::string part(path.substr(pos, slash - pos));
    pos = slash + 1;
    if (part.empty()) continue;
    UniqueFd next(openat(fd.get(), part.c_str(), kDirFlags));
    if (!next.valid()) {
      // Closing a descriptor may change errno, so the reason for the failure is saved around it.
      const int saved = errno;
      fd.reset();
      errno = saved;
      return -1;
    }
    fd = std::move(next);
  }
}

int openDeep(const std::string& path, int flags) {
  // PATH_MAX counts the terminating null. Relative paths also go straight to open, since the walk
  // starts at "/".
  if (path.size() < PATH_MAX - 1 || path.empty() || path[0] != '/') return open(path.c_str(), flags);
  std::string_view last;
  UniqueFd parent(openParentChain(path, last));
  if (!parent.valid()) return -1;
  // With a trailing slash the parent is itself the item wanted, so "." is opened in it.
  const std::string name(last.empty() ? std::string_view(".") : last);
  const int fd = openat(parent.get(), name.c_str(), flags);
  const int saved = errno;
  parent.reset();
  errno = saved;
  return fd;
}

}  // namespace

int openDirectoryDeep(const std::string& path) { return openDeep(path, kDirFlags); }

int openFileDeep(const std::string& path) { return openDeep(path, kFileFlags); }

// Entries "a" and "bc" give names "a\0bc\0" and starts 0 and 2. On failure, out may hold the
// entries read before it.
bool listDirectory(int dirFd, DirListing& out) {
  out.names.clear();
  out.starts.clear();
  alignas(8) char buffer[64 * 1024];
  for (;;) {
    const long n = syscall(SYS_getdents64, dirFd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    for (long off = 0; off < n;) {
      auto* d = reinterpret_cast<LinuxDirent64*>(buffer + off);
      off += d->d_reclen;
      const char* name = d->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      out.starts.push_back(static_cast<uint32_t>(out.names.size()));
      out.names.append(name, std::strlen(name) + 1);
    }
  }
}

std::vector<std::string> readHiddenNames(int dirFd) {
  std::vector<std::string> names;
  std::string text;
  {
    const UniqueFd fd(openat(dirFd, ".hidden", kFileFlags));
    if (!fd.valid()) return names;
    char buf[4096];
    for (;;) {
      ssize_t n = read(fd.get(), buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      // A read error counts as the end, and reading stops once the text has passed 1 MiB.
      if (n <= 0 || text.size() > (1u << 20)) break;
      text.append(buf, static_cast<size_t>(n));
    }
  }
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    // The last line needs no newline; pos then becomes size + 1, which ends the loop.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) names.push_back(std::move(line));
    pos = end + 1;
  }
  return names;
}

}  // namespace platform
