#pragma once
// Removal of the selected copies by one of six methods, with the checks that
// keep the user's data safe, and the model update after it.
#include <QtGlobal>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ScanState.h"
#include "removal/Texts.h"

namespace platform {
class Trash;
}

namespace removal {

class FileSystemLimits;

enum class RemovalMethod { MoveToTrash, PermanentDelete, Alias, SymLink, HardLink, Clone };

// The review window's choices, in order.
const std::vector<std::pair<RemovalMethod, std::string>>& removalChoices();

// What became of one selected copy.
enum class OutcomeState {
  Removed,  // left the disk (or was replaced by a link/alias); in a dry run: would
  Kept,     // kept on disk: the target of the replace methods, or already a hard link of it
  Skipped,  // not touched: a check before acting refused it
  Failed,   // acting on it failed; what is left is in the reason
};

struct RemovalOutcome {
  std::string path;
  OutcomeState state = OutcomeState::Failed;
  std::string reason;    // why it was not removed, or why it was kept
  std::string target;    // the kept copy it was linked to or compared with
  std::shared_ptr<engine::duplicateFile> copy;  // the selection's entry
  std::string trashEntry;  // moved to the trash: where it now is (…/Trash/files/name)

  bool removed() const { return state == OutcomeState::Removed; }
  bool kept() const { return state == OutcomeState::Kept; }
  bool skipped() const { return state == OutcomeState::Skipped; }
  bool failed() const { return state == OutcomeState::Failed; }
};

// Where a removal run stands, for a progress display.
struct RemovalProgress {
  size_t done = 0;
  size_t total = 0;
  uint64_t bytesFreed = 0;
  std::string currentPath;
};

// Reasons the checks give, for callers that tell them apart.
inline constexpr const char* kChangedSinceScan = QT_TRANSLATE_NOOP("removal::Remover", "changed since the scan");
inline constexpr const char* kTargetChangedSinceScan = QT_TRANSLATE_NOOP("removal::Remover", "the copy it would be linked to changed since the scan");
inline constexpr const char* kKeptChangedSinceScan = QT_TRANSLATE_NOOP("removal::Remover", "the kept copy it is compared with changed since the scan");
inline constexpr const char* kNotSameFileSystem = QT_TRANSLATE_NOOP("removal::Remover", "not on the same file system");
inline constexpr const char* kAlreadyHardLinked = QT_TRANSLATE_NOOP("removal::Remover", "already a hard link of the kept copy");
inline constexpr const char* kKeptAsTarget = QT_TRANSLATE_NOOP("removal::Remover", "kept as the link target: every copy of its group was selected");
inline constexpr const char* kCancelled = QT_TRANSLATE_NOOP("removal::Remover", "cancelled");
inline constexpr const char* kNotExactName = QT_TRANSLATE_NOOP("removal::Remover", "its folder lists no entry of exactly this name");
// Added to a reason when an item made for the step could not be taken away again.
inline constexpr const char* kTemporaryLeft = QT_TRANSLATE_NOOP("removal::Remover", "; a temporary item was left at %1: %2");

// The sentence a screen shows for a run that did not start.
inline std::string removalRefusalText(const std::string& refusal) {
  if (refusal == "another removal is running")
    return texts::translated("removal::Remover", QT_TRANSLATE_NOOP("removal::Remover", "Another removal is running. Try again when it has finished."));
  return texts::translated("removal::Remover", QT_TRANSLATE_NOOP("removal::Remover", "The removal did not start: %1."), refusal);
}

// What the closing step asks of the screens.
class RemovalHost {
 public:
  virtual ~RemovalHost() = default;
  virtual void endSheet() = 0;
  // No group left: empty the folder list, toolbar 0, screen 0, then the alert
  // "Successfully removed all duplicates.".
  virtual void allDuplicatesRemoved() = 0;
  // Groups left: rebuild the display list, then toolbar 6 or 5.
  virtual void rebuildDisplayList() = 0;
  virtual void setToolbarState(int state) = 0;
  // The run did not start (another removal is running); nothing changed.
  virtual void removalRefused(const std::string& why) = 0;
};

// Does nothing (the command line, tests).
class NullRemovalHost : public RemovalHost {
 public:
  void endSheet() override {}
  void allDuplicatesRemoved() override {}
  void rebuildDisplayList() override {}
  void setToolbarState(int) override {}
  void removalRefused(const std::string&) override {}
};

class Remover {
 public:
  Remover(engine::ScanState& state, RemovalHost& host);
  // With another trash (tests inject one that fails).
  Remover(engine::ScanState& state, RemovalHost& host, platform::Trash& trash);

  // Each works through the whole selection, in its stored order, holding the
  // removal lock (platform/RemovalLock.h). Right before a copy is touched it
  // and its kept copy must still be the items the scan saw, reached through
  // folders opened without following links, under names their folders list
  // exactly. Permanent Delete and the replace methods prove that a kept copy
  // holds the copy's contents (ContentCheck.h), every method does for a group
  // matched by size; the copy is looked at again right after. A folder copy
  // is renamed aside first, compared there and deleted entry by entry, only
  // what was compared; anything else puts it back. The replace methods link
  // to an unselected copy (the original first), or keep the original when
  // every copy is selected. Links and aliases are made beside the copy and
  // then put in its place. A folder copy is hard-linked file by file to the
  // kept folder's equal files.
  void movetotrash();
  void PermanentDelete();
  void makeAlias();
  void makeSymLink();
  void makeHardLink();
  // Makes each copy share the kept copy's storage on a copy-on-write disk
  // (the kernel compares the two itself); both stay as they are.
  void makeClone();
  // run(method) = perform, then refreshAndReload (which calls closewindow).
  // A dry run makes every check, fills outcomes() with what would happen and
  // changes nothing: neither the disk nor the lists.
  void run(RemovalMethod method, bool dryRun = false);
  // The disk work alone: reads the lists, changes neither them nor the
  // screens, so it may run on a worker thread while the lists are left alone.
  void perform(RemovalMethod method, bool dryRun = false);
  // Called on the thread that performs, before each copy and once at the end.
  void setProgress(std::function<void(const RemovalProgress&)> fn);
  // From any thread: the run stops before its next copy; the copies not
  // reached are reported as not removed, with the reason kCancelled.
  void requestCancel();
  // Takes out of the lists only the copies that really left the disk in the
  // last run; failed, skipped and kept copies stay in their groups.
  void refreshAndReload();
  void closewindow();

  // Why the last run did not start (the removal lock was held elsewhere);
  // empty when it ran. A refused run changes neither disk nor lists.
  const std::string& refusal() const { return refusal_; }

  // Called with where a copy now is, after its checks and right before it
  // is acted on; tests change the tree there.
  void setBeforeActHook(std::function<void(const std::string&)> hook) { beforeAct_ = std::move(hook); }
  // Whether a folder lies on a removable disk, where links name their
  // targets by relative paths; platform::onRemovableMedia unless set.
  void setRemovableRule(std::function<bool(const std::string& folder)> rule) { removableRule_ = std::move(rule); }

  // What the last run did to each selected copy; failures and skips carry a reason.
  const std::vector<RemovalOutcome>& outcomes() const { return outcomes_; }
  // Whether the last run was a dry run: its Removed outcomes only would be.
  bool lastRunDry() const { return lastRunDry_; }
  std::vector<RemovalOutcome> failures() const;
  // Why the last run could not be written to the undo journal; empty when it was.
  const std::string& journalError() const { return journalError_; }
  // Groups whose copies are all selected (nothing would be left on disk by
  // Trash or Permanent Delete).
  size_t groupsLosingEveryCopy() const;

 private:
  void process(RemovalMethod method, bool dryRun);

  engine::ScanState& state_;
  RemovalHost& host_;
  platform::Trash& trash_;
  std::vector<RemovalOutcome> outcomes_;
  bool lastRunDry_ = false;
  std::string journalError_;
  std::function<void(const RemovalProgress&)> progress_;
  std::atomic<bool> cancel_{false};
  std::string refusal_;
  std::function<void(const std::string&)> beforeAct_;
  std::function<bool(const std::string&)> removableRule_;
  std::shared_ptr<FileSystemLimits> limits_;  // learned in the current run
};

}  // namespace removal
