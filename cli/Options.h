#pragma once
// The command line of twinsweep-scan: what was asked, or why it cannot be run.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "removal/Remover.h"

namespace cli {

enum class KeepRule { Newest, Oldest };

struct Options {
  bool help = false;
  bool version = false;
  bool json = false;
  bool photos = false;
  bool dryRun = false;
  bool verbose = false;
  bool undo = false;  // put back the last removal run instead of scanning
  bool list = false;  // with undo: show the journal
  bool noCache = false;     // read every file, neither using nor filling the content cache
  bool cacheStats = false;  // report the content cache's hits and misses

  // Overrides of the stored preferences, for this run only; empty = as stored.
  std::optional<int64_t> minSize;
  std::optional<std::string> checkSubDir;
  std::optional<std::string> checkHdn;
  std::optional<std::string> checkPKG;
  std::optional<std::vector<std::string>> ignoreFileTypeList;
  std::optional<std::vector<std::string>> ignoreFolderList;

  std::optional<std::string> configFile;
  std::optional<KeepRule> keep;
  std::vector<std::string> keepIn;         // --keep-in folders, first match wins
  std::optional<engine::DateBasis> keepBy;  // the date --keep goes by
  bool includeShared = false;               // the rules also select clones of the kept copy
  std::optional<removal::RemovalMethod> remove;

  std::vector<std::string> paths;
};

struct ParseResult {
  Options options;
  std::string error;  // non-empty: a usage error, to be reported with exit status 2
};

ParseResult parseArguments(int argc, const char* const* argv);

// Splits a comma-separated extension list: lower-cased, a leading "." dropped,
// empty entries left out.
std::vector<std::string> parseExtensionList(const std::string& list);

std::string usageText();
std::string helpText();

}  // namespace cli
