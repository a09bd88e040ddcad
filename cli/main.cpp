/*
 * Prepares the process, parses the arguments and hands over to one command, whose return value
 * becomes the exit status.
 */
#include <cstdio>
#include <string>

#include "cli/Options.h"
#include "cli/ScanCommand.h"
#include "cli/UndoCommand.h"
#include "platform/Paths.h"
#include "platform/ProcessLimits.h"
#include "Version.h"

int main(int argc, char** argv) {
  platform::fixLargeAllocations();
  platform::ignoreRelativeXdgFolders();
  platform::raiseDescriptorLimit();
  const cli::ParseResult parsed = cli::parseArguments(argc, argv);
  // An error outranks a request for help or the version: it goes to stderr and ends with 2.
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
  // Undo is tested first; without it the run is a scan.
  if (parsed.options.undo) return cli::runUndoCommand(parsed.options);
  return cli::runScanCommand(parsed.options);
}
