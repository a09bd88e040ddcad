/*
 * Examines and opens items relative to folder descriptors, so that a result stays tied to the
 * folder that was opened even if its path changes later. openParent walks a path folder by folder
 * and yields the descriptor and last name that statAt, openFileAt and isExactEntry take.
 * openFolderPath asks the kernel to do such a walk in one call. Results are written to the output
 * descriptor only on success.
 */
#include "platform/ItemAt.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Paths.h"

namespace platform {

bool ItemStat::isDir() const { return type == S_IFDIR; }
bool ItemStat::isRegular() const { return type == S_IFREG; }
bool ItemStat::isLink() const { return type == S_IFLNK; }
// A default ItemStat has type 0, which matches none of these kinds, nor those tested above.
bool ItemStat::isSpecial() const {
  return type == S_IFSOCK || type == S_IFIFO || type == S_IFCHR || type == S_IFBLK;
}
// The change time also moves on a chmod or a new hard link, so such an item no longer compares
// equal although its content is the same. `rdev` and `mountId` take no part.
bool ItemStat::sameAs(const ItemStat& o) const {
  return type == o.type && device == o.device && inode == o.inode && size == o.size &&
         modifiedNanos == o.modifiedNanos && changedNanos == o.changedNanos;
}

namespace {
// Serves both names and open descriptors: with AT_EMPTY_PATH and an empty name, statx describes
// `dirFd` itself. `out` is left untouched on failure.
int statxInto(int dirFd, const char* name, int flags, ItemStat& out) {
  struct statx st {};
  if (::statx(dirFd, name, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
              STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_MNT_ID, &st) != 0)
    return errno;
  out.type = st.stx_mode & S_IFMT;
  out.device = makedev(st.stx_dev_major, st.stx_dev_minor);
  out.inode = st.stx_ino;
  out.rdev = makedev(st.stx_rdev_major, st.stx_rdev_minor);
  out.size = st.stx_size;
  // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005. The cast makes the
  // product 64 bits wide.
  out.modifiedNanos = static_cast<int64_t>(st.stx_mtime.tv_sec) * 1000000000LL + st.stx_mtime.tv_nsec;
  out.changedNanos = static_cast<int64_t>(st.stx_ctime.tv_sec) * 1000000000LL + st.stx_ctime.tv_nsec;
  // A kernel that does not know this field leaves its bit out of the mask, so the value counts
  // only when the bit is set.
  out.mountId = (st.stx_mask & STATX_MNT_ID) ? st.stx_mnt_id : 0;
  return 0;
}
}  // namespace

int statAt(int dirFd, const std::string& name, ItemStat& out) { return statxInto(dirFd, name.c_str(), 0, out); }
int statOpen(int fd, ItemStat& out) { return statxInto(fd, "", AT_EMPTY_PATH, out); }

int openFolderAt(int dirFd, const std::string& name, UniqueFd& out) {
  const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  out.reset(fd);
  return 0;
}

int openFolderPath(const std::string& absolute, UniqueFd& out) {
#ifdef SYS_openat2
  if (absolute.empty() || absolute[0] != '/') return EINVAL;
  // A readable descriptor is tried first, as listing needs one. Only EACCES leads to the second
  // round with O_PATH, which needs no read permission on the folder.
  for (const uint64_t flags : {uint64_t(O_RDONLY), uint64_t(O_PATH)}) {
    struct open_how how {};
    how.flags = flags | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, absolute.c_str(), &how, sizeof how);
    if (fd >= 0) {
      out.reset(static_cast<int>(fd));
      // E2BIG and EPERM are turned into ENOSYS, so that the caller walks the path itself instead
      // of taking them for an answer about the folder.
      return 0;
    }
    // Searchable but not readable: a path descriptor still names it.
    if (errno != EACCES || flags == O_PATH) return errno == E2BIG || errno == EPERM ? ENOSYS : errno;
  }
  return EACCES;
#else
  (void)absolute;
  (void)out;
  return ENOSYS;
#endif
}

int openFileAt(int dirFd, const std::string& name, UniqueFd& out) {
  // O_NONBLOCK: a FIFO swapped in never blocks the open. O_NOATIME: a
  // comparison leaves the access time alone and writes no inode (allowed
  // for the owner only).
  const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::openat(dirFd, name.c_str(), flags | O_NOATIME);
  // The kernel refuses O_NOATIME with EPERM to a caller who is not the owner; the same open
  // without it may still succeed.
  if (fd < 0 && errno == EPERM) fd = ::openat(dirFd, name.c_str(), flags);
  if (fd < 0) return errno;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int rc = errno;
    ::close(fd);
    return rc;
  }
  // Checked on the open descriptor and not by name, so the answer is about the very item that
  // would be read. Folders and FIFOs can be opened with these flags and end here with EINVAL.
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return EINVAL;
  }
  out.reset(fd);
  return 0;
}

int openParent(const std::string& path, UniqueFd& parent, std::string& name) {
  return openParent(path, parent, name, nullptr);
}

// For "/a/b/c" `cut` is 4 and `name` is "c"; the loop opens "a", then "b" below it. For "/c" `cut`
// is 0, no round runs and the parent is "/". "/" itself has no parent entry and gives EINVAL.
// `name` is set before the walk, so it may be filled even when the call fails.
int openParent(const std::string& path, UniqueFd& parent, std::string& name,
               const std::function<int(int folderFd, const std::string& name)>& spelled) {
  const std::string absolute = absoluteNormalPath(path);
  if (absolute == "/") return EINVAL;
  const size_t cut = absolute.rfind('/');
  name = absolute.substr(cut + 1);
  // Folders on the way may be searchable only; the last one is also read.
  UniqueFd at(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!at.valid()) return errno;
  size_t pos = 1;
  while (pos < cut) {
    size_t slash = absolute.find('/', pos);
    if (slash == std::string::npos || slash > cut) slash = cut;
    const std::string part = absolute.substr(pos, slash - pos);
    pos = slash + 1;
    if (spelled)
      if (int rc = spelled(at.get(), part)) return rc;
    const int fd = ::openat(at.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      const int rc = errno;
      // O_PATH with O_NOFOLLOW opens the link itself: say so plainly.
      return rc;
    }
    // Replaced only after the open, which still needed the previous folder as its starting point.
    at.reset(fd);
    struct stat st;
    if (::fstat(at.get(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  }
  // An O_PATH descriptor cannot be used to list entries. Opening "." through it gives a readable
  // one for the same folder without looking up its path again.
  const int fd = ::openat(at.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    // Searchable but not readable: the path descriptor still names it.
    if (errno != EACCES) return errno;
    parent = std::move(at);
    return 0;
  }
  parent.reset(fd);
  return 0;
}

namespace {

// Calls visit(name) for each entry of the open folder, read through a
// descriptor of its own; stops early when visit answers false.
template <typename Visit>
int eachEntry(int dirFd, Visit visit) {
  // A new open has its own read position, so each pass starts at the first entry and the caller's
  // descriptor is neither moved nor closed.
  const int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    const int rc = errno;
    ::close(fd);
    return rc;
  }
  int rc = 0;
  for (;;) {
    // readdir returns null both at the end and on failure. Clearing errno before each call tells
    // them apart: 0 then means the end.
    errno = 0;
    const dirent* e = ::readdir(dir);
    if (!e) {
      rc = errno;
      break;
    }
    if (!visit(e->d_name)) break;
  }
  ::closedir(dir);
  return rc;
}

}  // namespace

// Names are appended to what the vector already holds, and those read before an error stay in it.
int listNames(int dirFd, std::vector<std::string>& names) {
  return eachEntry(dirFd, [&](const char* name) {
    if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) names.emplace_back(name);
    return true;
  });
}

int isExactEntry(int dirFd, const std::string& name, bool& exact) {
  exact = false;
  return eachEntry(dirFd, [&](const char* entry) {
    // Holds the result of the latest comparison; stopping at the first match keeps it true. After
    // an error it is false, so the return value has to be checked before "not found" is believed.
    exact = name == entry;
    return !exact;
  });
}

}  // namespace platform
