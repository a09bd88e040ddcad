#include <malloc.h>

#include <cstdio>
#include <string>

#include "cli/Options.h"
#include "cli/ScanCommand.h"
#include "cli/UndoCommand.h"
#include "platform/Paths.h"
#include "platform/ProcessLimits.h"
#include "Version.h"

int main(int argc, char** argv) {
  // A fixed threshold: large arrays of the scan stay mapped on their own and
  // go back to the system when freed, instead of leaving holes in the heap
  // once a freed one has raised the threshold.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  platform::ignoreRelativeXdgFolders();
  platform::raiseDescriptorLimit();
  const cli::ParseResult parsed = cli::parseArguments(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "twinsweep-scan: %s\n%sTry 'twinsweep-scan --help' for more.\n", parsed.error.c_str(),
                 cli::usageText().c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(cli::helpText().c_str(), stdout);
    return 0;
  }
  if (parsed.options.version) {
    std::printf("twinsweep-scan %s\n", TWINSWEEP_VERSION);
    return 0;
  }
  if (parsed.options.undo) return cli::runUndoCommand(parsed.options);
  return cli::runScanCommand(parsed.options);
}
