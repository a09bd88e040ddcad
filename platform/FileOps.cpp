/*
 * Turns Linux calls that create, rename, link and delete items into functions that report errno,
 * then builds tree removal, hidden temporary names and whole-file writes from them. The calls that
 * take a folder descriptor and a name first ask a process-wide fault hook, which can end them
 * before the kernel is reached. removeTree, renameAside and writeNewFileAt go through those calls,
 * so an injected failure runs through their own error handling, while renameNoReplace and
 * renameExchange go straight to the kernel.
 */
#include "platform/FileOps.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

#include "platform/Log.h"
#include "platform/Paths.h"

namespace platform {

// Copied into a string because strerror may reuse its buffer on a later call.
std::string errorText(int error) { return std::strerror(error); }

namespace {
// Kept apart from the hook so that a call with no hook set costs one atomic load and leaves the
// std::function alone.
std::atomic<bool> faultSet{false};
FaultHook& faultHook() {
  static FaultHook hook;
  return hook;
}
// A non-zero answer takes the place of the system call, so nothing on disk has changed then. The
// acquire load pairs with the release store in setFaultHook: a thread that sees true also sees the
// hook stored before it.
int injected(std::string_view call, const std::string& name) {
  return faultSet.load(std::memory_order_acquire) ? faultHook()(call, name) : 0;
}
int result(int rc) { return rc == 0 ? 0 : errno; }
}  // namespace

void setFaultHook(FaultHook hook) {
  // Lowered before the hook is replaced and raised again only for a non-empty one, since calling
  // an empty std::function throws.
  faultSet.store(false, std::memory_order_release);
  faultHook() = std::move(hook);
  if (faultHook()) faultSet.store(true, std::memory_order_release);
}

int unlinkAt(int dirFd, const std::string& name) {
  if (int rc = injected("unlinkAt", name)) return rc;
  return result(::unlinkat(dirFd, name.c_str(), 0));
}

int removeFolderAt(int dirFd, const std::string& name) {
  if (int rc = injected("removeFolderAt", name)) return rc;
  return result(::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR));
}

// With flags 0 a symbolic link at `from` is not followed: the new name becomes a second hard link
// to the link itself, not to its target.
int linkAt(int fromDir, const std::string& from, int toDir, const std::string& to) {
  if (int rc = injected("linkAt", to)) return rc;
  return result(::linkat(fromDir, from.c_str(), toDir, to.c_str(), 0));
}

int symlinkAt(const std::string& target, int dirFd, const std::string& name) {
  if (int rc = injected("symlinkAt", name)) return rc;
  return result(::symlinkat(target.c_str(), dirFd, name.c_str()));
}

int makeFolderAt(int dirFd, const std::string& name, mode_t mode) {
  if (int rc = injected("makeFolderAt", name)) return rc;
  return result(::mkdirat(dirFd, name.c_str(), mode));
}

int createFileAt(int dirFd, const std::string& name, mode_t mode, int& fd) {
  // Set before the hook is asked, so that an injected failure also leaves -1 and not a stale
  // number.
  fd = -1;
  if (int rc = injected("createFileAt", name)) return rc;
  // With O_EXCL a taken name gives EEXIST, even when it is a link that leads nowhere, so existing
  // content is not written to.
  fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  return fd < 0 ? errno : 0;
}

int renameAt(int fromDir, const std::string& from, int toDir, const std::string& to) {
  if (int rc = injected("renameAt", from)) return rc;
  return result(::renameat(fromDir, from.c_str(), toDir, to.c_str()));
}

namespace {
int renameWithoutReplacing(int fromDir, const std::string& from, int toDir, const std::string& to) {
  if (::renameat2(fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int rc = errno;
  // These two values mean that the flag is not supported. Others, such as EEXIST or ENOENT, are
  // real answers and must not reach the plain rename below, which replaces.
  if (rc != EINVAL && rc != ENOSYS) return rc;
  // File systems without the flag: check, then rename (a narrow race only).
  struct stat st;
  // Looking at the link itself makes a dangling link at `to` count as taken. Followed, it would
  // look missing and the rename would replace it.
  if (::fstatat(toDir, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return ::renameat(fromDir, from.c_str(), toDir, to.c_str()) == 0 ? 0 : errno;
}
}  // namespace

int renameNoReplaceAt(int fromDir, const std::string& from, int toDir, const std::string& to) {
  if (int rc = injected("renameNoReplaceAt", from)) return rc;
  return renameWithoutReplacing(fromDir, from, toDir, to);
}

// One dot, up to 200 bytes of the name, 11 fixed characters and 8 random ones make at most 220
// bytes, within the usual limit of 255 for a name. Nothing checks that the result is free, so
// callers retry on EEXIST.
std::string temporaryName(const std::string& name) {
  static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 rng{std::random_device{}()};
  std::string stem = name;
  if (stem.size() > 200) stem.resize(200);
  std::string out = "." + stem + ".twinsweep-";
  // sizeof also counts the closing NUL; less 1 it gives the 36 usable characters.
  for (int i = 0; i < 8; ++i) out += alphabet[rng() % (sizeof alphabet - 1)];
  return out;
}

int renameAside(int dirFd, const std::string& name, std::string& aside) {
  int rc = EEXIST;
  // Starting from EEXIST lets the first round run. Only a taken candidate leads to another try;
  // any other error ends the loop at once, and `aside` is written on success alone. After 100
  // taken names the caller gets EEXIST.
  for (int attempt = 0; attempt < 100 && rc == EEXIST; ++attempt) {
    const std::string candidate = temporaryName(name);
    rc = renameNoReplaceAt(dirFd, name, dirFd, candidate);
    if (rc == 0) aside = candidate;
  }
  return rc;
}

int setModeOf(int fd, mode_t mode) { return result(::fchmod(fd, mode)); }

int setOwnerOf(int fd, uid_t owner, gid_t group) { return result(::fchown(fd, owner, group)); }

int setTimesOf(int fd, const struct timespec& accessed, const struct timespec& modified) {
  // futimens expects the access time first, then the modification time.
  const timespec times[2] = {accessed, modified};
  return result(::futimens(fd, times));
}

std::string percentEncodePath(std::string_view path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  // Unsigned, because a byte such as 0xC3 as a negative char would index outside the digit table.
  // Here it gives 12 and 3, so "%C3"; a space (0x20) gives "%20".
  for (unsigned char c : path) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~' || c == '/';
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string fileUrlFromPath(std::string_view absolutePath) { return "file://" + percentEncodePath(absolutePath); }

int createTemporarySibling(const std::string& near, const std::function<int(const std::string&)>& create,
                           std::string& made) {
  const std::string folder = stringByDeletingLastPathComponent(near);
  const std::string stem = lastPathComponent(near);
  int rc = EEXIST;
  for (int attempt = 0; attempt < 100 && rc == EEXIST; ++attempt) {
    const std::string candidate = joinPath(folder, temporaryName(stem));
    // `create` must report EEXIST for a taken name, as that value alone brings a new candidate. It
    // must not replace an existing item, because the candidate was not checked beforehand.
    rc = create(candidate);
    if (rc == 0) made = candidate;
  }
  return rc;
}

int renameNoReplace(const std::string& from, const std::string& to) {
  return renameWithoutReplacing(AT_FDCWD, from, AT_FDCWD, to);
}

// Both items must exist; if one is missing the call gives ENOENT and neither moves.
int renameExchange(const std::string& a, const std::string& b) {
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
}

namespace {
struct TreeRemoval {
  // Device of the item removal starts from; folders on another one are refused with EXDEV.
  dev_t device;
  int firstError = 0;
  std::string* failedPath;

  // Later errors are often results of the first: a child that cannot be deleted makes its folder
  // fail with ENOTEMPTY, which must not hide the cause.
  void fail(int error, const std::string& path) {
    if (firstError) return;
    firstError = error;
    if (failedPath) *failedPath = path;
  }

  // Works depth first: a folder's children go before the folder itself. `parentFd` and `name` do
  // the work, while `path` only serves to report a failure.
  void removeAt(int parentFd, const std::string& name, const std::string& path) {
    struct stat st;
    if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // An item that is already gone counts as removed, here and after the two removal calls
      // below.
      if (errno != ENOENT) fail(errno, path);
      return;
    }
    if (!S_ISDIR(st.st_mode)) {
      if (int rc = unlinkAt(parentFd, name); rc && rc != ENOENT) fail(rc, path);
      return;
    }
    if (st.st_dev != device) {
      fail(EXDEV, path);
      return;
    }
    const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      fail(errno, path);
      return;
    }
    // All names are read before anything is deleted, since removing entries during a readdir pass
    // can disturb what it returns.
    std::vector<std::string> children;
    if (DIR* dir = ::fdopendir(fd)) {
      while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        children.emplace_back(e->d_name);
      }
      // The stream has owned `fd` since fdopendir, so it has to stay open until the last child is
      // done; closedir then closes both.
      for (const auto& child : children) removeAt(::dirfd(dir), child, joinPath(path, child));
      ::closedir(dir);
    } else {
      fail(errno, path);
      ::close(fd);
      return;
    }
    if (int rc = removeFolderAt(parentFd, name); rc && rc != ENOENT) fail(rc, path);
  }
};
}  // namespace

int removeTree(const std::string& path, std::string* failedPath) {
  const std::string name = lastPathComponent(path);
  // These names do not identify an entry that can be removed from a parent folder.
  if (name == "/" || name.empty() || name == "." || name == "..") return EINVAL;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    if (failedPath) *failedPath = path;
    return errno;
  }
  std::string folder = stringByDeletingLastPathComponent(path);
  // A bare name such as "x" has no folder part and lies in the current folder.
  if (folder.empty()) folder = ".";
  const int parentFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parentFd < 0) {
    if (failedPath) *failedPath = path;
    return errno;
  }
  TreeRemoval removal{st.st_dev, 0, failedPath};
  removal.removeAt(parentFd, name, path);
  ::close(parentFd);
  return removal.firstError;
}

int writeNewFileAt(int dirFd, const std::string& name, std::string_view bytes) {
  int fd = -1;
  if (int rc = createFileAt(dirFd, name, 0666, fd)) return rc;
  int rc = 0;
  // write may take fewer bytes than asked: if 6 of 10 are taken, the next round starts at offset 6
  // with 4 left. Empty input skips the loop and leaves an empty file.
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      rc = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // close can report a delayed write error, which counts unless an earlier error is already held.
  if (::close(fd) != 0 && rc == 0) rc = errno;
  // A failed write must not leave a partial file under the name. If the removal fails too, that is
  // only logged and the caller still gets the first error.
  if (int left = rc ? unlinkAt(dirFd, name) : 0; left && left != ENOENT)
    logf("half-written file left at %s: %s", displayText(name).c_str(), errorText(left).c_str());
  return rc;
}

int writeNewFile(const std::string& path, std::string_view bytes) { return writeNewFileAt(AT_FDCWD, path, bytes); }

}  // namespace platform
