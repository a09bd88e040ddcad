#pragma once
// The two output forms of a run: text for people, one JSON document for
// scripts.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Records.h"
#include "removal/Remover.h"

namespace cli {

struct RunReport {
  engine::GroupList groups;  // in the order the grouping formed them
  int64_t totalCount = 0;
  uint64_t totalDuplicateCount = 0;
  uint64_t wastedSpaceDuplicates = 0;

  bool selectionMade = false;      // --keep was given
  engine::CopyList selected;       // the copies --keep chose, in selection order
  std::optional<removal::RemovalMethod> method;
  bool dryRun = false;
  std::vector<removal::RemovalOutcome> outcomes;
};

std::string textReport(const RunReport& report);
std::string jsonReport(const RunReport& report);

// "Folder", "Photo"...; "Unknown" for a group whose original was gone.
std::string kindName(const std::optional<int64_t>& type);
std::string methodTitle(removal::RemovalMethod method);

}  // namespace cli
