#pragma once
// Removal of the selected copies by one of five methods, with the checks that
// keep the user's data safe, and the model update after it.
#include <string>
#include <vector>

#include "engine/ScanState.h"

namespace removal {

enum class RemovalMethod { MoveToTrash, PermanentDelete, Alias, SymLink, HardLink };

// The review window's choices, in order.
const std::vector<std::pair<RemovalMethod, std::string>>& removalChoices();

struct RemovalOutcome {
  std::string path;
  bool removed = false;  // left the disk (or was replaced by a link/alias)
  bool kept = false;     // kept on disk as the target of the replace methods
  std::string reason;    // why it was not removed, or why it was kept
};

// What the closing step asks of the screens.
class RemovalHost {
 public:
  virtual ~RemovalHost() = default;
  virtual void endSheet() {}
  // No group left: empty the folder list, toolbar 0, screen 0, then the alert
  // "Successfully removed all duplicates.".
  virtual void allDuplicatesRemoved() {}
  // Groups left: rebuild the display list, then toolbar 6 or 5.
  virtual void rebuildDisplayList() {}
  virtual void setToolbarState(int state) { (void)state; }
};

class Remover {
 public:
  Remover(engine::ScanState& state, RemovalHost& host);

  // Each works through the whole selection, in its stored order.
  void movetotrash();
  void PermanentDelete();
  void makeAlias();
  void makeSymLink();
  void makeHardLink();
  // run(method) = the method, then refreshAndReload (which calls closewindow).
  void run(RemovalMethod method, bool dryRun = false);
  void refreshAndReload();
  void closewindow();

  // What the last run did to each selected copy; failures and skips carry a reason.
  const std::vector<RemovalOutcome>& outcomes() const { return outcomes_; }
  std::vector<RemovalOutcome> failures() const;
  // Groups whose copies are all selected (nothing would be left on disk by
  // Trash or Permanent Delete).
  size_t groupsLosingEveryCopy() const;

 private:
  engine::ScanState& state_;
  RemovalHost& host_;
  std::vector<RemovalOutcome> outcomes_;
};

}  // namespace removal
