#pragma once
// One removal at a time over every Twinsweep process: two runs over the same
// copies, each keeping another one, would otherwise remove them all.
#include <memory>
#include <string>

namespace platform {

// An exclusive flock on Twinsweep/removal.lock in $XDG_RUNTIME_DIR, else in
// the state folder ($XDG_STATE_HOME, default ~/.local/state). Held until
// destroyed. Within one process a second lock shares the first one's hold,
// so a caller may hold it around code that takes it again.
class RemovalLock {
 public:
  // Null when another process holds it or it cannot be taken; `whyNot` says
  // which ("another removal is running" for the first).
  static std::unique_ptr<RemovalLock> tryAcquire(std::string& whyNot);
  ~RemovalLock();
  RemovalLock(const RemovalLock&) = delete;
  RemovalLock& operator=(const RemovalLock&) = delete;

 private:
  explicit RemovalLock(int fd);
  int fd_;
};

// The file the lock is taken on.
std::string removalLockPath();

}  // namespace platform
