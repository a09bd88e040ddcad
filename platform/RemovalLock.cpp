/*
 * Keeps removals to one process at a time through an flock on a file. The process holds one
 * descriptor, heldFd, and each RemovalLock owns a duplicate of it. An flock belongs to the open
 * file description these share, so it lasts until the last of them is closed. The destructor that
 * brings holders to 0 closes heldFd as well.
 */
#include "platform/RemovalLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "platform/FileOps.h"
#include "platform/Paths.h"

namespace platform {
namespace {

// Guards heldFd and holders, which change together: heldFd is open exactly while holders is above
// 0.
std::mutex heldMutex;
int heldFd = -1;  // this process's hold, shared by its locks
int holders = 0;

std::string lockFolder() {
  // Relative values are to be ignored, as the base directory rules say.
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run == '/') return joinPath(run, "Twinsweep");
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
    return joinPath(state, "Twinsweep");
  return joinPath(homeFolder(), ".local/state/Twinsweep");
}

int makeFolders(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0) return 0;
  int rc = errno;
  // Parents are made only when mkdir finds one missing; the recursion stops at a path that is its
  // own parent or has none.
  if (rc == ENOENT) {
    const std::string parent = stringByDeletingLastPathComponent(path);
    if (parent.empty() || parent == path) return rc;
    if ((rc = makeFolders(parent))) return rc;
    if (::mkdir(path.c_str(), 0700) == 0) return 0;
    rc = errno;
  }
  if (rc != EEXIST) return rc;
  struct stat st;
  // Something already has the name, perhaps made by another process just now. lstat accepts a real
  // folder but not a link to one.
  if (::lstat(path.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

}  // namespace

std::string removalLockPath() { return joinPath(lockFolder(), "removal.lock"); }

std::unique_ptr<RemovalLock> RemovalLock::tryAcquire(std::string& whyNot) {
  std::lock_guard guard(heldMutex);
  if (holders > 0) {
    // Opening the file a second time would give a separate description, whose flock would conflict
    // with the one this process holds.
    const int fd = ::fcntl(heldFd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
      const int rc = errno;
      whyNot = "cannot take the removal lock: " + errorText(rc);
      return nullptr;
    }
    ++holders;
    return std::unique_ptr<RemovalLock>(new RemovalLock(fd));
  }
  const std::string path = removalLockPath();
  if (int rc = makeFolders(lockFolder())) {
    whyNot = "cannot take the removal lock " + displayText(path) + ": " + errorText(rc);
    return nullptr;
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) {
    // Saved first, because building the message may change errno.
    const int rc = errno;
    whyNot = "cannot take the removal lock " + displayText(path) + ": " + errorText(rc);
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    whyNot = "cannot take the removal lock " + displayText(path) + ": not a regular file";
    return nullptr;
  }
  // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting for it.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int rc = errno;
    ::close(fd);
    whyNot = rc == EWOULDBLOCK ? "another removal is running"
                               : "cannot take the removal lock " + displayText(path) + ": " + errorText(rc);
    return nullptr;
  }
  const int mine = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (mine < 0) {
    const int rc = errno;
    ::close(fd);
    whyNot = "cannot take the removal lock: " + errorText(rc);
    return nullptr;
  }
  // Set only once nothing more can fail, so every failure above leaves holders at 0.
  heldFd = fd;
  holders = 1;
  return std::unique_ptr<RemovalLock>(new RemovalLock(mine));
}

RemovalLock::RemovalLock(int fd) : fd_(fd) {}

RemovalLock::~RemovalLock() {
  // Taken before the closes, so that tryAcquire cannot duplicate heldFd while the last holder is
  // closing it.
  std::lock_guard guard(heldMutex);
  ::close(fd_);
  if (--holders == 0) {
    ::close(heldFd);  // the last descriptor of the hold: the lock goes
    heldFd = -1;
  }
}

}  // namespace platform
