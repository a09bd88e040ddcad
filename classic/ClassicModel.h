#pragma once
// The classic result screen's logic: the type list, the list of groups shown
// (kind filter, path search, five sort keys), the current group and entry, the
// selection rules and the status line. The lists live in the classic flow's
// own engine::ScanState, so removal works on them unchanged:
//   saveResultArray          = state.duplicateMainArray   (every group)
//   DuplicateFileFolderArray = state.duplicateDisplayArray (the groups shown)
//   SelectedFileFolderArray  = state.duplicateSelectedArray (entries to remove)
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "classic/ClassicRecords.h"
#include "engine/ScanState.h"
#include "platform/UserDefaults.h"

namespace classic {

// What the classic screen does when the model asks; the tests record calls.
class ClassicObserver {
 public:
  virtual ~ClassicObserver() = default;
  virtual void reloadTypeList() = 0;
  virtual void reloadTypeRow(int64_t row) = 0;
  virtual void reloadGroups() = 0;
  virtual void scrollGroupsToTop() = 0;
  virtual void reloadGroupRow(int64_t row) = 0;
  virtual void selectGroupRowInTable(int64_t row) = 0;
  virtual void reloadEntries() = 0;
  // Groups remain (group list, keep controls, preview) or not (the notice).
  virtual void showListState(bool hasGroups) = 0;
  virtual void setSelectEnabled(bool on) = 0;
  virtual void setRemoveEnabled(bool on) = 0;
  virtual void setBottomStatus(const std::string& text) = 0;
  virtual void showSortTitle(const std::string& title) = 0;
  // The select-all warning; answers OK (true) or Cancel, and whether the
  // suppression box was ticked.
  virtual bool askSelectAll(bool& dontShowAgain) = 0;
};

// Does nothing and answers the select-all warning OK without asking (tests,
// a model without a screen).
class NullClassicObserver : public ClassicObserver {
 public:
  void reloadTypeList() override {}
  void reloadTypeRow(int64_t) override {}
  void reloadGroups() override {}
  void scrollGroupsToTop() override {}
  void reloadGroupRow(int64_t) override {}
  void selectGroupRowInTable(int64_t) override {}
  void reloadEntries() override {}
  void showListState(bool) override {}
  void setSelectEnabled(bool) override {}
  void setRemoveEnabled(bool) override {}
  void setBottomStatus(const std::string&) override {}
  void showSortTitle(const std::string&) override {}
  bool askSelectAll(bool& dontShowAgain) override {
    dontShowAgain = false;
    return true;
  }
};

// The sort pop-up: items 0..5 choose a key (item 5 has no key of its own and
// falls back to the last one), 6 is a separator, 7 ascending, 8 descending.
const std::vector<std::string>& sortMenuTitles();

struct RowFigures {
  std::string countText;  // the badge
  std::string sizeText;   // "Size: %@" for a group, "%@ of %@ selected" for a kind
};

class ClassicModel {
 public:
  ClassicModel(engine::ScanState& state, platform::UserDefaults& defaults, ClassicObserver& observer);

  engine::GroupList& saveResultArray() { return state_.duplicateMainArray; }
  engine::GroupList& DuplicateFileFolderArray() { return state_.duplicateDisplayArray; }
  engine::Selection& SelectedFileFolderArray() { return state_.duplicateSelectedArray; }

  std::vector<std::string> filterSegmentItem;
  int64_t ReloadRowMain = 0;
  int64_t ReloadRow = 0;
  int64_t selectedSubRow = 0;
  int64_t selRowRightClick = 0;
  std::optional<std::string> typeSort;
  bool a2z = true;
  std::string searchText;  // the search field's value (UTF-8)
  int64_t sortItemIndex = -1;  // the marked key item of the sort pop-up
  // Whether keep newest / keep oldest also select the kept entry's clones.
  bool includeShared = false;

  // Counters of the grouping (shared with the status popover and removal).
  int64_t totalDuplicateCountFolder() const;
  int64_t DuplicateWastedSpace() const;

  // --- type list and list shown ---
  // "All" and the kinds of each group's reference copy, walk order, stopping
  // once more than 6 names are held (the grouping's step).
  void buildTypeList();
  void makeListOfTypes();
  void FilterItemList();
  void searchForEnteredString(const std::string& text);
  void FilterItemListFromSearchField(const std::string& text);
  void sortResult(const std::string& key);
  void SortItemList(int64_t itemIndex);

  // --- selection rules ---
  void keepNewestAction();
  void keepOldestAction();
  void keepNoneAction();
  // In each shown group with an entry inside one of `folders` (the first such
  // folder wins): the entries there stay, the others are selected. Other
  // groups keep their selection.
  void keepInFoldersAction(const std::vector<std::string>& folders);
  void DeselectAllFromDuplicateList();
  // After the select menu closed, or deselect all: rows, badges, status.
  void refreshAfterWholeListRule();
  void SegmentKeepAction(int64_t segment);
  // The check box of entry `row` of the current group; answers whether the
  // box ends up on.
  bool addInSelectedDuplicateList(int64_t row);
  void SetAsOriginal();
  bool alertSelectAll();
  void setBottomStatus();
  std::string bottomStatusText() const;

  // --- rows (tableView:shouldSelectRow:) ---
  void selectTypeRow(int64_t row);
  void selectGroupRow(int64_t row);
  void selectEntryRow(int64_t row);

  // --- figures ---
  RowFigures typeRowFigures(int64_t row) const;
  RowFigures groupFigures(const engine::duplicates& group) const;

  // --- helpers ---
  Group currentGroup() const;  // null when nothing is shown
  Entry currentEntry() const;
  bool isSelected(const engine::duplicateFile& entry) const;
  int64_t selectedCountIn(const engine::duplicates& group) const;
  std::string currentKind() const;
  // Empties everything the classic screen shows (new scan, scan start).
  void clearResults();

 private:
  void keepOneAction(bool newest);
  void addEntry(const Entry& e);
  void removeEntry(const engine::duplicateFile& e);
  void refreshKindRowsFor(const std::optional<std::string>& kind);
  void updateListState();
  template <typename Rule>
  void wholeListRule(Rule rule);

  engine::ScanState& state_;
  platform::UserDefaults& defaults_;
  ClassicObserver& observer_;
};

// The status line texts, for given figures.
std::string classicStatusText(int64_t selected, int64_t total, int64_t selectedBytes, int64_t wastedBytes);

}  // namespace classic
