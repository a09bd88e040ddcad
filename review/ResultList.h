#pragma once
// The result model the results screen shows: filter by kind, search by path,
// sort by five keys, and the selection rules. Screen effects go through
// ResultObserver; delayed steps through Scheduler.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ScanState.h"

namespace platform {
class UserDefaults;
}

namespace review {

// What the results screen does when the model asks (the core tests record
// these calls).
class ResultObserver {
 public:
  virtual ~ResultObserver() = default;
  virtual void reloadGroups() = 0;  // groups list reloaded
  virtual void scrollGroupsTo(int64_t row) = 0;
  virtual void reloadGroupRow(int64_t row) = 0;  // column 0: badge, count
  virtual void selectGroupRowInTable(int64_t row) = 0;  // replacing any other
  virtual void redrawGroupRows(int64_t row, int64_t previous) = 0;
  virtual void reloadCopies() = 0;  // copies list of the current group
  virtual void scrollCopiesToTop() = 0;
  enum class CheckState { Off, Mixed, On };
  virtual void setGroupCheckBox(CheckState state) = 0;  // Toolbar state 5 (nothing selected) or 6.
  virtual void setToolbarState(int state) = 0;  // Sort pop-up: title of item `titleIndex`; items whose tag is in `onTags` are checked.
  virtual void showSortMenuTitle(int64_t titleIndex) = 0;
  virtual void showSortMenuStates(int64_t typesort, int64_t typesortorder) = 0;  // Kind buttons: exactly the one with this tag is on.
  virtual void showKindFilter(int64_t tag) = 0;  // The search field is emptied (a new result starts unsearched).
  virtual void clearSearchField() = 0;
};

// Does nothing: the command line's and a model's without a screen.
class NullResultObserver final : public ResultObserver {
 public:
  void reloadGroups() override {}
  void scrollGroupsTo(int64_t) override {}
  void reloadGroupRow(int64_t) override {}
  void selectGroupRowInTable(int64_t) override {}
  void redrawGroupRows(int64_t, int64_t) override {}
  void reloadCopies() override {}
  void scrollCopiesToTop() override {}
  void setGroupCheckBox(CheckState) override {}
  void setToolbarState(int) override {}
  void showSortMenuTitle(int64_t) override {}
  void showSortMenuStates(int64_t, int64_t) override {}
  void showKindFilter(int64_t) override {}
  void clearSearchField() override {}
};

// Delayed steps on the main thread: a single-shot timer in the GUI, at once in
// tests and the command line.
class Scheduler {
 public:
  virtual ~Scheduler() = default;
  virtual void after(double seconds, std::function<void()> step) = 0;
};
class ImmediateScheduler final : public Scheduler {
 public:
  void after(double, std::function<void()> step) override { step(); }
};

enum SortKey : int64_t { kSortName = 0, kSortTotalSize = 1, kSortCopies = 2, kSortKind = 3, kSortSelected = 4 };
enum SortOrder : int64_t { kAscending = 5, kDescending = 6 };

class ResultList {
 public:
  ResultList(engine::ScanState& state, ResultObserver& observer, Scheduler& scheduler);
  // Without a screen until setObserver.
  ResultList(engine::ScanState& state, Scheduler& scheduler);
  // The screen that carries out the calls from now on; null: none.
  void setObserver(ResultObserver* observer);
  ResultObserver* observer() const { return observer_ == &nullObserver() ? nullptr : observer_; }
  ResultList(const ResultList&) = delete;
  ResultList& operator=(const ResultList&) = delete;

  // --- list model ---
  uint64_t typefilter = engine::kKindAll;
  uint64_t typesort = kSortName;
  uint64_t typesortorder = kAscending;
  std::string searchText;    // the search field's value (UTF-8), read at each rebuild
  int64_t selectedMain = 0;  // current group: index into duplicateDisplayArray
  int64_t rowSubSave = 0;  // current copy row in the current group
  int64_t countSelected = 0;  // current group's copies in the selection

  // Initial view state (start-up and scan start): all kinds, by name ascending;
  // empties the search text; tells the observer (kind buttons, search field,
  // sort menu).
  void resetViewState();
  void getDiplayListAndReloadMainList();
  void filteredDuplicateArray(engine::GroupList& list) const;
  void sortedDuplicateArray(engine::GroupList& list) const;
  // A kind button with tag t; false when t was already the filter (the button
  // stays on, nothing is rebuilt).
  bool filterUsingTypeAction(int64_t tag);
  // A sort menu item's tag: key 0..4 or direction 5/6. Rebuilds 0.1 s later.
  void sortDuplicatesFor(int64_t tag);
  void setSortMenuItemOnstate();
  void searchFilterAction(const std::string& text);

  // --- selection rules ---
  // Pop-up: keepNewest is true for the "keep Newest" item, false for the other.
  void AutoSelectAction(bool keepNewest);
  // The deselect-all button (a sender that is not the pop-up).
  void deselectAll();
  void keepSegmentAction(int64_t segment);
  // newState: the box's state after the platform moved it on (on→off→mixed→on).
  void checkBoxActionMain(ResultObserver::CheckState newState);
  void checkBoxActionFromTableRow(int64_t row);
  // In each displayed group that has a copy inside one of `folders` (the
  // first such folder wins), keeps the copies inside it and selects the
  // others; every other group is left as it is.
  void keepInFolders(const std::vector<std::string>& folders);
  // The date Keep Newest / Keep Oldest go by: every group is ordered by it
  // (oldest first) from the next rebuild on; setKeepBy reorders at once,
  // stores the choice and redraws.
  engine::DateBasis keepBy = engine::DateBasis::Created;
  // Whether the keep rules also select copies that share storage with the
  // copy they keep (clones on copy-on-write disks; removing them frees nothing).
  bool includeShared = false;
  void setKeepBy(engine::DateBasis basis);
  // Reads the stored choice (again at each rebuild) and keeps later ones there.
  void useDefaults(platform::UserDefaults& defaults);
  void setStateOfCheckBox();
  void reloadRow();
  // tableView:shouldSelectRow: for the groups list; always allowed.
  bool selectGroupRow(int64_t row);

  // Helpers the screens use.
  std::shared_ptr<engine::duplicates> currentGroup() const;  // null when the display list is empty
  int64_t selectedCountIn(const engine::duplicates& group) const;  // by identity
  bool isSelected(const engine::duplicateFile& copy) const;
  void updateToolbarState();  // 6 when the selection is not empty, else 5

  engine::ScanState& state() { return state_; }

 private:
  // Runs step later through the scheduler, unless this list is gone by then.
  void later(double seconds, std::function<void(ResultList&)> step);
  void afterAutoSelect();
  // Per-group sort and search keys, made once per scan (see KeyCache).
  class KeyCache;
  std::shared_ptr<KeyCache> keys_;

  engine::ScanState& state_;
  static ResultObserver& nullObserver();
  ResultObserver* observer_;
  Scheduler& scheduler_;
  platform::UserDefaults* defaults_ = nullptr;
  std::shared_ptr<int> alive_;
};

}  // namespace review
