#pragma once
// The removal lock held by a child process while the object lives: another
// process's removal, as far as this one can tell (within one process a
// second hold shares the first).
#include <sys/types.h>

namespace testsupport {

class RemovalLockHolder {
 public:
  // Returns once the child has tried to take the lock.
  RemovalLockHolder();
  ~RemovalLockHolder() { release(); }
  RemovalLockHolder(const RemovalLockHolder&) = delete;
  RemovalLockHolder& operator=(const RemovalLockHolder&) = delete;

  // Whether the child took the lock.
  bool holds() const { return holds_; }
  // Ends the child, and with it the hold.
  void release();

 private:
  pid_t child_ = -1;
  bool holds_ = false;
};

}  // namespace testsupport
