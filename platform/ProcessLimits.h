#pragma once
// Limits a process sets for itself at start.

namespace platform {

// Raises the soft limit on open descriptors to the hard limit: a scan keeps
// some open per worker thread at once, more than the customary 1024 on a
// machine with many cores, and a file that cannot be opened is a file left
// out of the results.
void raiseDescriptorLimit();

// Fixes glibc's mmap threshold at 256 KiB: a scan's large arrays then stay
// mapped on their own and go back to the system when freed. Left to itself
// the threshold rises with the first large array freed, and the next
// scans' arrays come from the heap and leave holes there, so that a
// process that scans again and again keeps growing.
void fixLargeAllocations();

}  // namespace platform
