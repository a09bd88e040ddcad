#pragma once
// Putting back the last removal run of the journal, under the removal lock.
// Trashed items go back to their paths (never over an existing item, never
// into a folder made anew); a copy replaced by a link or alias gets the kept
// copy's bytes again, copied beside it and then put in the link's place, only
// while the link is the one the run made and the kept copy is unchanged since
// the run. Permanent deletes are listed as not undoable. The run is marked
// undone afterwards, so the next undo takes the run before it.
#include <cstdint>
#include <string>
#include <vector>

#include "removal/Journal.h"

namespace removal {

struct UndoItem {
  std::string path;
  NowStands was = NowStands::Deleted;
  bool restored = false;
  std::string detail;  // what was done, or why it was not
};

struct UndoReport {
  std::string refused;  // nothing was tried: why (no run to undo, the lock is held…)
  std::string runId;
  int64_t runTime = 0;
  RemovalMethod method = RemovalMethod::MoveToTrash;
  std::vector<UndoItem> items;
  std::string journalError;  // the run could not be marked undone

  size_t restoredCount() const;
  bool allRestored() const { return refused.empty() && restoredCount() == items.size(); }
};

UndoReport undoLastRun(const Journal& journal = Journal::standard());

// Whether the journal holds a run that undo would take.
bool hasUndoableRun(const Journal& journal = Journal::standard());

}  // namespace removal
