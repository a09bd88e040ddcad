#pragma once
// twinsweep-scan --undo: puts back the last removal run, or with --list shows
// the journal. Returns the exit status.
#include "cli/Options.h"

namespace cli {

int runUndoCommand(const Options& options);

}  // namespace cli
