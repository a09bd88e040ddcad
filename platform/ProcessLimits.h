#pragma once
// Limits a process sets for itself at start.

namespace platform {

// Raises the soft limit on open descriptors to the hard limit: a scan keeps
// some open per worker thread at once, more than the customary 1024 on a
// machine with many cores, and a file that cannot be opened is a file left
// out of the results.
void raiseDescriptorLimit();

}  // namespace platform
