#include "platform/RemovalLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/FileOps.h"
#include "platform/Paths.h"

namespace platform {
namespace {

// The folder for the lock file: $XDG_RUNTIME_DIR/Twinsweep, else the state folder.
std::string lockFolder() {
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run == '/') return joinPath(run, "Twinsweep");
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') return joinPath(state, "Twinsweep");
  return joinPath(homeFolder(), ".local/state/Twinsweep");
}

int makeFolders(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0) return 0;
  if (errno == ENOENT) {
    const std::string parent = stringByDeletingLastPathComponent(path);
    if (parent == path) return ENOENT;
    if (int rc = makeFolders(parent)) return rc;
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
  }
  return errno == EEXIST ? 0 : errno;
}

}  // namespace

std::unique_ptr<RemovalLock> RemovalLock::tryAcquire(std::string& whyNot) {
  const std::string folder = lockFolder();
  if (int rc = makeFolders(folder)) {
    whyNot = "cannot make " + displayText(folder) + ": " + errorText(rc);
    return nullptr;
  }
  const std::string path = joinPath(folder, "removal.lock");
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    whyNot = "cannot open " + displayText(path) + ": " + errorText(errno);
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int rc = errno;
    ::close(fd);
    whyNot = rc == EWOULDBLOCK ? "another removal or undo is running" : "cannot lock " + displayText(path) + ": " + errorText(rc);
    return nullptr;
  }
  return std::unique_ptr<RemovalLock>(new RemovalLock(fd));
}

RemovalLock::RemovalLock(int fd) : fd_(fd) {}

RemovalLock::~RemovalLock() { ::close(fd_); }

}  // namespace platform
