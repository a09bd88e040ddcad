#pragma once
// One removal or undo at a time, across every Twinsweep process of the user:
// an exclusive flock on a file in the runtime folder (the state folder where
// there is none). The lock goes with the descriptor, also when the process dies.
#include <memory>
#include <string>

namespace platform {

class RemovalLock {
 public:
  // Null with `whyNot` set when another run holds the lock or the file cannot be opened.
  static std::unique_ptr<RemovalLock> tryAcquire(std::string& whyNot);
  ~RemovalLock();
  RemovalLock(const RemovalLock&) = delete;
  RemovalLock& operator=(const RemovalLock&) = delete;

 private:
  explicit RemovalLock(int fd);
  int fd_;
};

}  // namespace platform
