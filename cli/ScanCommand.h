#pragma once
// The twinsweep-scan run: scan with the overridden preferences, optionally
// select and remove copies, print the result. Returns the exit status.
#include "cli/Options.h"

namespace cli {

int runScanCommand(const Options& options);

}  // namespace cli
