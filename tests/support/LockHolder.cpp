/*
 * Forks a child that tries the lock, reports the outcome as one byte through a pipe, then sleeps
 * until it is killed.
 */
#include "support/LockHolder.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/RemovalLock.h"

namespace testsupport {

RemovalLockHolder::RemovalLockHolder() {
  int ready[2];
  if (::pipe(ready) != 0) return;
  child_ = ::fork();
  if (child_ == 0) {
    ::close(ready[0]);
    std::string why;
    auto lock = platform::RemovalLock::tryAcquire(why);
    const char c = lock ? '1' : '0';
    if (::write(ready[1], &c, 1) != 1) _exit(2);
    ::pause();
    _exit(0);
  }
  ::close(ready[1]);
  char c = 0;
  holds_ = child_ > 0 && ::read(ready[0], &c, 1) == 1 && c == '1';
  ::close(ready[0]);
}

void RemovalLockHolder::release() {
  // A failed fork and an earlier release both leave -1 here, and kill with -1 would signal every
  // process it may reach.
  if (child_ <= 0) return;
  ::kill(child_, SIGKILL);
  ::waitpid(child_, nullptr, 0);
  child_ = -1;
}

}  // namespace testsupport
