#pragma once
// The figures of a removal, before it runs (what the selection would free)
// and after (what was done and what stayed).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Records.h"
#include "engine/Selection.h"
#include "removal/Remover.h"

namespace removal {

struct RemovalFigures {
  size_t copies = 0;    // copies the method would take off the disk or replace
  size_t folders = 0;   // of them, folders
  uint64_t bytes = 0;   // space they take that nothing else keeps
};

// For the selection over its groups: a copy counts its group's size, except
// one that a copy that stays shares by hard link or as a clone (removing or
// cloning it frees nothing), and the link methods keep one copy of a group
// whose copies are all selected.
RemovalFigures removalFigures(RemovalMethod method, const engine::GroupList& groups, const engine::CopyList& selected);
RemovalFigures removalFigures(RemovalMethod method, const engine::GroupList& groups, const engine::Selection& selected);

// The space every group would free if all but one of its copies went.
uint64_t reclaimableBytes(const engine::GroupList& groups);

// What a finished run did and what it left in place.
struct RunSummary {
  std::vector<RemovalOutcome> done;    // removed or replaced
  std::vector<RemovalOutcome> stayed;  // failed, skipped or kept, each with its reason
};
RunSummary summarizeRun(const std::vector<RemovalOutcome>& outcomes);

}  // namespace removal
