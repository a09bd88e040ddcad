/*
 * Keeps the classic screen's lists, selection and figures over a shared ScanState, and tells the
 * observer what to redraw. A filter rebuilds duplicateDisplayArray from duplicateMainArray by kind
 * and search text, sorts it and updates the enabled states. ReloadRowMain, ReloadRow and
 * selectedSubRow are row numbers for the kind, the displayed group and the entry within it, so
 * their meaning depends on the lists as they stand. The selection lies apart from the displayed
 * list: filtering leaves it alone, and whole-list rules touch only displayed groups.
 */
#include "classic/ClassicModel.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "platform/Paths.h"
#include "review/KeepRules.h"
#include "review/SizeFormat.h"

namespace classic {
namespace {

// English unless the program installed a translation; a translated format
// keeps its printf conversions.
std::string translated(const char* text) { return QCoreApplication::translate("classic", text).toStdString(); }

// The result is cut at 255 bytes. The arguments must match the conversions in the format, also
// when that format is a translation.
std::string fmt(const char* format, auto... args) {
  char buf[256];
  std::snprintf(buf, sizeof buf, format, args...);
  return buf;
}

std::string decimal(int64_t bytes) { return review::stringFromByteCount(bytes, review::ByteCountStyle::Decimal); }

int64_t sizeSum(const engine::CopyList& entries) {
  int64_t sum = 0;
  for (const auto& e : entries) sum += FileSize(*e);
  return sum;
}

// Looks at every entry, so a group with entries of two kinds shows under both. "All" is compared
// as plain English text and also admits a group without entries.
bool showsUnder(const engine::duplicates& g, const std::string& kind) {
  if (kind == "All") return true;
  return std::any_of(g.listAll.begin(), g.listAll.end(), [&](const Entry& e) { return type(*e) == kind; });
}

// One matching entry is enough to show the whole group, and the folders in its path count as well
// as the file name.
bool pathContains(const engine::duplicates& g, const QString& needle) {
  return std::any_of(g.listAll.begin(), g.listAll.end(), [&](const Entry& e) {
    return QString::fromUtf8(platform::displayText(e->urlFile)).contains(needle, Qt::CaseInsensitive);
  });
}

}  // namespace

// Positions are menu item indexes: 1 to 5 are sort keys, 7 and 8 directions, 0 and 6 blank.
// sortResult and SortItemList rely on these places, so a new title cannot simply be inserted.
const std::vector<std::string>& sortMenuTitles() {
  static const std::vector<std::string> titles = {"",           "Original Filename", "Duplicate Count",
                                                  "Duplicate Type", "Wasted Size",   "Duplicate Selected",
                                                  "",           "Ascending",         "Descending"};
  return titles;
}

// With a selection the noun follows the selected count, not the total: 1 of 5 reads "Duplicate", 2
// of 5 "Duplicates". Without one, the total and the wasted space are shown.
std::string classicStatusText(int64_t selected, int64_t total, int64_t selectedBytes, int64_t wastedBytes) {
  if (selected > 0)
    return fmt(translated(QT_TRANSLATE_NOOP("classic", "%ld of %ld %s (%s) selected")).c_str(),
               static_cast<long>(selected), static_cast<long>(total),
               translated(selected == 1 ? QT_TRANSLATE_NOOP("classic", "Duplicate")
                                        : QT_TRANSLATE_NOOP("classic", "Duplicates")).c_str(),
               decimal(selectedBytes).c_str());
  return fmt("%ld %s (%s)", static_cast<long>(total),
             translated(total == 1 ? QT_TRANSLATE_NOOP("classic", "Duplicate") : QT_TRANSLATE_NOOP("classic", "Duplicates"))
                 .c_str(),
             decimal(wastedBytes).c_str());
}

ClassicModel::ClassicModel(engine::ScanState& state, platform::UserDefaults& defaults, ClassicObserver& observer)
    : state_(state), defaults_(defaults), observer_(observer) {}

int64_t ClassicModel::totalDuplicateCountFolder() const {
  // A relaxed load is enough for a figure that is shown by itself and orders no other data.
  return static_cast<int64_t>(state_.counters.totalDuplicateCount.load(std::memory_order_relaxed));
}
int64_t ClassicModel::DuplicateWastedSpace() const {
  return static_cast<int64_t>(state_.counters.wastedSpaceDuplicates.load(std::memory_order_relaxed));
}

// The search text, sort choice and counters are left as they were; only lists, selection and row
// numbers start afresh.
void ClassicModel::clearResults() {
  state_.duplicateDisplayArray.clear();
  state_.duplicateSelectedArray.clear();
  state_.duplicateMainArray.clear();
  filterSegmentItem.clear();
  ReloadRow = ReloadRowMain = selectedSubRow = 0;
}

// Reads the displayed groups, not the main list, so a kind hidden by the present filter or search
// is not found. Each group adds only the kind of its original.
void ClassicModel::buildTypeList() {
  filterSegmentItem.assign(1, "All");
  for (const auto& g : state_.duplicateDisplayArray) {
    // Stops once the list holds seven items: "All" and six kinds.
    if (filterSegmentItem.size() > 6) break;
    auto kind = originalType(*g);
    if (std::find(filterSegmentItem.begin(), filterSegmentItem.end(), kind) == filterSegmentItem.end())
      filterSegmentItem.push_back(kind);
  }
}

// Puts the kinds found into the order of kindNames, with the first item kept in front. A kind that
// kindNames lacks drops out.
void ClassicModel::makeListOfTypes() {
  if (filterSegmentItem.empty()) return;
  std::vector<std::string> ordered{filterSegmentItem.front()};
  for (const auto& k : kindNames())
    if (std::find(filterSegmentItem.begin(), filterSegmentItem.end(), k) != filterSegmentItem.end())
      ordered.push_back(k);
  filterSegmentItem = std::move(ordered);
}

// A row outside the kind list, or an empty list, counts as "All".
std::string ClassicModel::currentKind() const {
  if (ReloadRowMain >= 0 && ReloadRowMain < static_cast<int64_t>(filterSegmentItem.size()))
    return filterSegmentItem[static_cast<size_t>(ReloadRowMain)];
  return "All";
}

// Starts from the main list each time, so a shorter search brings groups back. An empty text
// matches every group.
void ClassicModel::searchForEnteredString(const std::string& text) {
  auto& shown = state_.duplicateDisplayArray;
  shown.clear();
  const std::string kind = currentKind();
  const QString needle = QString::fromUtf8(text);
  for (const auto& g : state_.duplicateMainArray) {
    if (!showsUnder(*g, kind)) continue;
    if (!needle.isEmpty() && !pathContains(*g, needle)) continue;
    shown.push_back(g);
  }
  // With no sort chosen yet, the empty key leaves the groups in the main list's order.
  sortResult(typeSort.value_or(""));
  updateListState();
}

void ClassicModel::updateListState() {
  const bool has = !state_.duplicateDisplayArray.empty();
  observer_.showListState(has);
  // With no group left to show, the entry list must be redrawn too, or it would keep showing the
  // last group's entries.
  if (!has) observer_.reloadEntries();
  observer_.setSelectEnabled(has);
  // Removal depends on the selection alone, which can hold entries of groups that the filter
  // hides.
  observer_.setRemoveEnabled(!state_.duplicateSelectedArray.empty());
}

void ClassicModel::FilterItemList() { searchForEnteredString(searchText); }

void ClassicModel::FilterItemListFromSearchField(const std::string& text) {
  // Stored so that a later change of kind filters by the same text.
  searchText = text;
  FilterItemList();
  observer_.reloadGroups();
  observer_.scrollGroupsToTop();
}

// A key that is not one of the five sort keys, such as "Ascending" or an empty text, means sorting
// again by the last chosen key.
void ClassicModel::sortResult(const std::string& key) {
  static const std::vector<std::string> keys(sortMenuTitles().begin() + 1, sortMenuTitles().begin() + 6);
  std::string k = key;
  if (std::find(keys.begin(), keys.end(), k) == keys.end()) {
    if (!typeSort || std::find(keys.begin(), keys.end(), *typeSort) == keys.end()) return;  // no order yet
    k = *typeSort;
  }
  auto less = [&](const Group& a, const Group& b) -> bool {
    if (k == "Original Filename") {
      // A group whose original is not found compares as an empty name.
      auto oa = original(*a), ob = original(*b);
      auto na = QString::fromUtf8(platform::displayText(platform::lastPathComponent(oa ? oa->urlFile : "")));
      auto nb = QString::fromUtf8(platform::displayText(platform::lastPathComponent(ob ? ob->urlFile : "")));
      return na.compare(nb, Qt::CaseInsensitive) < 0;
    }
    if (k == "Duplicate Count") return a->listAll.size() < b->listAll.size();
    if (k == "Duplicate Type")
      return QString::fromStdString(originalType(*a)).compare(QString::fromStdString(originalType(*b)),
                                                              Qt::CaseInsensitive) < 0;
    // Adds up every entry, including the one that would be kept: three entries of 10 bytes compare
    // as 30.
    if (k == "Wasted Size") return sizeSum(a->listAll) < sizeSum(b->listAll);
    return selectedCountIn(*a) < selectedCountIn(*b);  // "Duplicate Selected"
  };
  auto& shown = state_.duplicateDisplayArray;
  // Descending swaps the arguments instead of reversing the result, so groups that compare equal
  // keep their present order both ways.
  if (a2z)
    std::stable_sort(shown.begin(), shown.end(), less);
  else
    std::stable_sort(shown.begin(), shown.end(), [&](const Group& a, const Group& b) { return less(b, a); });
}

void ClassicModel::SortItemList(int64_t itemIndex) {
  const auto& titles = sortMenuTitles();
  if (itemIndex == 7 || itemIndex == 8) {
    a2z = itemIndex == 7;
    // The direction's title is not a sort key, so sortResult falls back to typeSort; before a key
    // is chosen, only a2z changes.
    sortResult(titles[static_cast<size_t>(itemIndex)]);
  } else if (itemIndex >= 0 && itemIndex <= 5) {
    // The blank item 0 stands for item 1, "Original Filename".
    if (titles[static_cast<size_t>(itemIndex)].empty()) itemIndex = 1;
    sortItemIndex = itemIndex;
    typeSort = titles[static_cast<size_t>(itemIndex)];
    observer_.showSortTitle(*typeSort);
    sortResult(*typeSort);
  } else {
    return;
  }
  observer_.reloadGroups();
  observer_.scrollGroupsToTop();
}

bool ClassicModel::isSelected(const engine::duplicateFile& entry) const {
  return state_.duplicateSelectedArray.contains(entry);
}

int64_t ClassicModel::selectedCountIn(const engine::duplicates& group) const {
  return state_.duplicateSelectedArray.countIn(group);
}

void ClassicModel::addEntry(const Entry& e) { state_.duplicateSelectedArray.push_back(e); }

void ClassicModel::removeEntry(const engine::duplicateFile& e) { state_.duplicateSelectedArray.remove(e); }

// Whole-list rules take their entries out in one pass at the end, so that
// thousands of groups stay quick; the selection keeps the order in which
// entries were added.
template <typename Rule>
void ClassicModel::wholeListRule(Rule rule) {
  // Entries are known here by address, which holds because the displayed groups keep them alive
  // during the pass. A rule may add to the selection at once, but names what must leave it in
  // drop.
  std::unordered_set<const engine::duplicateFile*> drop;
  for (const auto& g : state_.duplicateDisplayArray) rule(*g, drop);
  if (!drop.empty())
    state_.duplicateSelectedArray.removeIf([&](const Entry& s) { return drop.count(s.get()) > 0; });
}

namespace {
template <typename Set>
void addAll(const engine::duplicates& g, engine::Selection& sel, Set& drop) {
  // Taking the entry off drop lets a later group decide if the same entry was also in an earlier
  // one.
  for (const auto& e : g.listAll) {
    drop.erase(e.get());
    sel.push_back(e);
  }
}
}  // namespace

// Relies on listAll running from oldest to newest. Everything is selected first and the kept entry
// then dropped: of A, B, C, keeping the newest selects A and B. If B shares storage with C and
// includeShared is off, B stays as well and only A is selected.
void ClassicModel::keepOneAction(bool newest) {
  wholeListRule([&](const engine::duplicates& g, auto& drop) {
    if (g.listAll.empty()) return;
    addAll(g, state_.duplicateSelectedArray, drop);
    const Entry& kept = newest ? g.listAll.back() : g.listAll.front();
    drop.insert(kept.get());
    // Clones of the kept entry free nothing when removed.
    if (!includeShared)
      for (const auto& e : g.listAll)
        if (engine::sharesStorage(*e, *kept)) drop.insert(e.get());
  });
}

void ClassicModel::keepNewestAction() { keepOneAction(true); }

void ClassicModel::keepOldestAction() { keepOneAction(false); }

void ClassicModel::keepNoneAction() {
  // The question comes before any change, so a refusal leaves the selection as it was.
  if (state_.duplicateDisplayArray.empty() || !alertSelectAll()) return;
  wholeListRule([&](const engine::duplicates& g, auto& drop) { addAll(g, state_.duplicateSelectedArray, drop); });
}

void ClassicModel::keepInFoldersAction(const std::vector<std::string>& folders) {
  wholeListRule([&](const engine::duplicates& g, auto& drop) {
    const auto at = review::firstFolderHolding(g, folders);
    // A group with no copy in the chosen folders keeps whatever selection it had.
    if (!at) return;
    addAll(g, state_.duplicateSelectedArray, drop);
    const engine::CopyList given = review::givenUpForFolder(g, folders[*at], includeShared);
    // Both lists are in the group's order: one sweep drops what stays.
    auto next = given.begin();
    for (const auto& e : g.listAll) {
      // For a group A, B, C, D with B and D given up, A and C go into drop while next moves past B
      // and D. If the two orders differed, entries to be given up would be dropped as well.
      if (next != given.end() && *next == e) ++next;
      else drop.insert(e.get());
    }
  });
}

// Clears only the displayed groups; entries selected in groups hidden by the filter stay selected.
void ClassicModel::DeselectAllFromDuplicateList() {
  wholeListRule([&](const engine::duplicates& g, auto& drop) {
    for (const auto& e : g.listAll) drop.insert(e.get());
  });
  refreshAfterWholeListRule();
}

void ClassicModel::refreshAfterWholeListRule() {
  // Row 0 is "All". Under another kind, both that row and "All" change their figures, so these two
  // are redrawn.
  if (ReloadRowMain == 0) {
    observer_.reloadTypeList();
  } else {
    observer_.reloadTypeRow(0);
    observer_.reloadTypeRow(ReloadRowMain);
    observer_.reloadGroups();
  }
  // The row may lie past the end of the list, in which case no group is selected again.
  if (currentGroup()) {
    observer_.selectGroupRowInTable(ReloadRow);
    selectGroupRow(ReloadRow);
  }
  setBottomStatus();
}

void ClassicModel::refreshKindRowsFor(const std::optional<std::string>& kind) {
  observer_.reloadTypeRow(0);
  if (!kind) return;
  auto it = std::find(filterSegmentItem.begin(), filterSegmentItem.end(), *kind);
  // Row 0 was redrawn above, so a match there needs no second call.
  if (it != filterSegmentItem.end() && it != filterSegmentItem.begin())
    observer_.reloadTypeRow(it - filterSegmentItem.begin());
}

// Acts on the current group alone: 0 deselects all, 1 selects all, 2 keeps the last entry and 3
// the first. Unlike keepOneAction, it does not look at shared storage.
void ClassicModel::SegmentKeepAction(int64_t segment) {
  auto g = currentGroup();
  if (!g || g->listAll.empty()) return;
  switch (segment) {
    case 0:
      for (const auto& e : g->listAll) removeEntry(*e);
      break;
    case 1:
      // With everything selected already there is nothing to ask or redraw.
      if (selectedCountIn(*g) == static_cast<int64_t>(g->listAll.size())) return;
      // A refusal still goes on to the redraw below, although the selection has not changed.
      if (!alertSelectAll()) break;
      for (const auto& e : g->listAll) addEntry(e);
      break;
    case 2:
      for (const auto& e : g->listAll) addEntry(e);
      removeEntry(*g->listAll.back());
      break;
    case 3:
      for (const auto& e : g->listAll) addEntry(e);
      removeEntry(*g->listAll.front());
      break;
    default:
      return;
  }
  refreshKindRowsFor(type(*g->listAll.front()));
  observer_.reloadGroupRow(ReloadRow);
  observer_.reloadEntries();
  setBottomStatus();
}

// Toggles one entry and returns whether it is selected afterwards, which can differ from what was
// clicked if the question is refused. A row outside the group returns false and changes nothing.
bool ClassicModel::addInSelectedDuplicateList(int64_t row) {
  auto g = currentGroup();
  if (!g || row < 0 || row >= static_cast<int64_t>(g->listAll.size())) return false;
  const Entry& e = g->listAll[static_cast<size_t>(row)];
  bool on;
  if (isSelected(*e)) {
    removeEntry(*e);
    on = false;
  } else if (selectedCountIn(*g) == static_cast<int64_t>(g->listAll.size()) - 1) {
    // This entry is the last one unselected, as when 2 of 3 are selected, so adding it would leave
    // no copy and the user is asked first.
    on = alertSelectAll();
    if (on) addEntry(e);
  } else {
    addEntry(e);
    on = true;
  }
  refreshKindRowsFor(type(*e));
  observer_.reloadGroupRow(ReloadRow);
  setBottomStatus();
  return on;
}

// Makes the right-clicked entry the group's original. If A was the original and B, which is
// selected, is chosen, A takes B's place in the selection and B leaves it.
void ClassicModel::SetAsOriginal() {
  auto g = currentGroup();
  if (!g || selRowRightClick < 0 || selRowRightClick >= static_cast<int64_t>(g->listAll.size())) return;
  const Entry& chosen = g->listAll[static_cast<size_t>(selRowRightClick)];
  // Fetched before g->original is overwritten, because the selection change below still needs it.
  Entry former = original(*g);
  if (former.get() == chosen.get()) return;
  g->original = chosen;
  if (isSelected(*chosen)) {
    // The former reference copy takes the new one's place, unless it is
    // selected already: the selection holds each copy once.
    auto& sel = state_.duplicateSelectedArray;
    if (former && sel.contains(*former)) sel.remove(*chosen);
    else if (former) sel.replace(*chosen, former);
  }
  observer_.reloadGroupRow(ReloadRow);
  observer_.reloadEntries();
}

// The mere presence of showAgain silences the question, whatever its value. It is stored only when
// the user agrees, so a refusal never turns into a lasting yes.
bool ClassicModel::alertSelectAll() {
  if (defaults_.has("showAgain")) return true;
  bool dontShowAgain = false;
  const bool ok = observer_.askSelectAll(dontShowAgain);
  if (ok && dontShowAgain) {
    defaults_.setText("showAgain", "yes");
    defaults_.synchronize();
  }
  return ok;
}

std::string ClassicModel::bottomStatusText() const {
  const auto& sel = state_.duplicateSelectedArray;
  return classicStatusText(static_cast<int64_t>(sel.size()), totalDuplicateCountFolder(), sizeSum(sel),
                           DuplicateWastedSpace());
}

void ClassicModel::setBottomStatus() {
  observer_.setBottomStatus(bottomStatusText());
  observer_.setRemoveEnabled(!state_.duplicateSelectedArray.empty());
}

void ClassicModel::selectTypeRow(int64_t row) {
  ReloadRowMain = row;
  // Set back before filtering, since the old row number belongs to the former list.
  ReloadRow = 0;
  FilterItemList();
  observer_.reloadTypeList();
  observer_.reloadGroups();
}

void ClassicModel::selectGroupRow(int64_t row) {
  const int64_t previous = ReloadRow;
  ReloadRow = row;
  selectedSubRow = 0;
  // The row left behind is redrawn too, so that it loses its highlight.
  if (previous != row) observer_.reloadGroupRow(previous);
  observer_.reloadGroupRow(row);
  observer_.reloadEntries();
}

void ClassicModel::selectEntryRow(int64_t row) { selectedSubRow = row; }

// Returns null when the row is outside the displayed list, as it is when the list is empty;
// callers test for that. After a sort or filter the same row number can mean another group.
Group ClassicModel::currentGroup() const {
  const auto& shown = state_.duplicateDisplayArray;
  if (ReloadRow < 0 || ReloadRow >= static_cast<int64_t>(shown.size())) return nullptr;
  return shown[static_cast<size_t>(ReloadRow)];
}

Entry ClassicModel::currentEntry() const {
  auto g = currentGroup();
  if (!g || selectedSubRow < 0 || selectedSubRow >= static_cast<int64_t>(g->listAll.size())) return nullptr;
  return g->listAll[static_cast<size_t>(selectedSubRow)];
}

// Counts over the main list, so a search does not alter these figures.
RowFigures ClassicModel::typeRowFigures(int64_t row) const {
  if (row < 0 || row >= static_cast<int64_t>(filterSegmentItem.size())) return {};
  const std::string& kind = filterSegmentItem[static_cast<size_t>(row)];
  uint64_t entries = 0;
  int64_t entriesBytes = 0;
  for (const auto& g : state_.duplicateMainArray) {
    if (!showsUnder(*g, kind)) continue;
    // A group that shows under the kind counts with all its entries, also those of other kinds,
    // whereas the selected figures below take only entries of the kind itself.
    entries += g->listAll.size();
    entriesBytes += sizeSum(g->listAll);
  }
  uint64_t selected = 0;
  int64_t selectedBytes = 0;
  for (const auto& s : state_.duplicateSelectedArray) {
    if (kind != "All" && type(*s) != kind) continue;
    ++selected;
    selectedBytes += FileSize(*s);
  }
  // Zero is written directly as "0 B" instead of going through decimal.
  auto sizeOrZero = [](int64_t b) { return b == 0 ? std::string("0 B") : decimal(b); };
  RowFigures f;
  f.countText = selected == 0 ? fmt("%lu", static_cast<unsigned long>(entries))
                              : fmt(translated(QT_TRANSLATE_NOOP("classic", "%lu of %lu")).c_str(),
                                    static_cast<unsigned long>(selected), static_cast<unsigned long>(entries));
  f.sizeText = fmt(translated(QT_TRANSLATE_NOOP("classic", "%s of %s selected")).c_str(),
                   sizeOrZero(selectedBytes).c_str(), sizeOrZero(entriesBytes).c_str());
  return f;
}

// With 2 of 5 entries selected the count reads "2 of 5", with none just "5". The size covers the
// whole group either way.
RowFigures ClassicModel::groupFigures(const engine::duplicates& group) const {
  const int64_t selected = selectedCountIn(group);
  RowFigures f;
  f.countText = selected == 0 ? fmt("%ld", static_cast<long>(group.listAll.size()))
                              : fmt(translated(QT_TRANSLATE_NOOP("classic", "%lu of %lu")).c_str(),
                                    static_cast<unsigned long>(selected),
                                    static_cast<unsigned long>(group.listAll.size()));
  f.sizeText = fmt(translated(QT_TRANSLATE_NOOP("classic", "Size: %s")).c_str(), decimal(sizeSum(group.listAll)).c_str());
  return f;
}

}  // namespace classic
