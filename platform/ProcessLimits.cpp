/*
 * Two calls that change limits for the whole process; neither reports a failure, and the old limit
 * then stays.
 */
#include "platform/ProcessLimits.h"

#include <malloc.h>
#include <sys/resource.h>

namespace platform {

void raiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

void fixLargeAllocations() { mallopt(M_MMAP_THRESHOLD, 256 * 1024); }

}  // namespace platform
