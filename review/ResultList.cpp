#include "review/ResultList.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "engine/Parallel.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "review/DateText.h"
#include "review/KeepRules.h"

namespace review {

namespace {

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Paths are matched as the user reads them (the displayed form), ignoring
// case, and in NFC on both sides so that a name stored decomposed still
// matches what was typed. ASCII paths, the common case, are matched lower-
// cased: they can only hold the needle when its case-folded form is ASCII too.
class PathMatcher {
 public:
  explicit PathMatcher(const std::string& text)
      : needle_(QString::fromUtf8(text).normalized(QString::NormalizationForm_C)) {
    const QString folded = needle_.toCaseFolded();
    foldedIsAscii_ = std::all_of(folded.begin(), folded.end(), [](QChar c) { return c.unicode() < 0x80 && c.unicode() != 0; });
    if (foldedIsAscii_) foldedAscii_ = folded.toStdString();
  }

  // asciiPaths: lower-cased ASCII paths, each ended by a NUL (which no
  // needle holds); others: the remaining paths as shown, in NFC.
  bool matches(const std::string& asciiPaths, const std::vector<QString>& others) const {
    if (foldedIsAscii_ && asciiPaths.find(foldedAscii_) != std::string::npos) return true;
    return std::any_of(others.begin(), others.end(), [&](const QString& p) { return p.contains(needle_, Qt::CaseInsensitive); });
  }

 private:
  QString needle_;
  bool foldedIsAscii_ = false;
  std::string foldedAscii_;
};

void appendRange(engine::Selection& selection, const engine::CopyList& copies, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) selection.push_back(copies[i]);
}

// Every copy but the newest (the last) when keepNewest, else every copy but
// the original (the first); clones of the kept copy only when asked, since
// removing them frees nothing.
template <typename F>
void eachAllButKept(const engine::duplicates& group, bool keepNewest, bool includeShared, F&& f) {
  const size_t n = group.listAll.size();
  if (n == 0) return;
  const size_t kept = keepNewest ? n - 1 : 0;
  const bool skipClones = !includeShared && group.listAll[kept]->storageId != 0;
  for (size_t i = 0; i < n; ++i)
    if (i != kept && !(skipClones && engine::sharesStorage(*group.listAll[i], *group.listAll[kept])))
      f(group.listAll[i]);
}

void appendAllButKept(engine::Selection& selection, const engine::duplicates& group, bool keepNewest,
                      bool includeShared = false) {
  eachAllButKept(group, keepNewest, includeShared, [&](const auto& copy) { selection.push_back(copy); });
}

}  // namespace

// Keys of each group for the rebuilds: the folded name of its original and
// the matchable forms of its paths. Made when a rebuild first needs them and
// kept while the group is alive and unchanged, so that switching tabs, sorts
// and search texts does not fold every path again.
class ResultList::KeyCache {
 public:
  struct Keys {
    const engine::duplicates* owner = nullptr;
    engine::CopyPath nameOf;  // the original the name was made from (its path is never changed)
    QString name;
    size_t pathsOf = 0;  // the copy count the paths were made from
    const void* pathsData = nullptr;
    bool hasPaths = false;
    std::string asciiPaths;
    std::vector<QString> otherPaths;
    uint64_t rankedIn = 0;  // the ranking its rank belongs to
    int64_t rank = 0;
  };

  Keys& of(const std::shared_ptr<engine::duplicates>& g) {
    // The keys live in the group; a copied record (which shares the pointer)
    // gets keys of its own.
    auto* k = static_cast<Keys*>(g->viewKeys.get());
    if (!k || k->owner != g.get()) {
      auto fresh = std::make_shared<Keys>();
      fresh->owner = g.get();
      k = fresh.get();
      g->viewKeys = std::move(fresh);
    }
    return *k;
  }
  static QString foldedName(const std::string& path) {
    return QString::fromUtf8(platform::displayText(platform::lastPathComponent(path))).toCaseFolded();
  }
  static bool nameCurrent(const Keys* k, const engine::duplicates& g) {
    return k && k->owner == &g && !k->name.isNull() && &k->nameOf.str() == &g.original.str();
  }
  const QString& name(const std::shared_ptr<engine::duplicates>& g) {
    Keys& k = of(g);
    if (!nameCurrent(&k, *g)) {
      k.nameOf = g->original;
      k.name = foldedName(g->original);
    }
    return k.name;
  }
  static bool pathsCurrent(const Keys* k, const engine::duplicates& g) {
    return k && k->owner == &g && k->hasPaths && k->pathsOf == g.listAll.size() && k->pathsData == g.listAll.data();
  }
  static const Keys* peek(const std::shared_ptr<engine::duplicates>& g) { return static_cast<const Keys*>(g->viewKeys.get()); }
  // Whether current(group) holds for every group of list: looked at on the
  // pool, a walk over every group's memory which changes nothing.
  template <typename Current>
  static bool allCurrent(const engine::GroupList& list, Current&& current) {
    std::atomic<bool> stale{false};
    engine::detail::parallelForBlocks(list.size(), 4096, engine::detail::threadsFor(list.size(), 8192), [&](size_t i) {
      if (!stale.load(std::memory_order_relaxed) && !current(list[i])) stale.store(true, std::memory_order_relaxed);
    });
    return !stale.load();
  }
  static bool allPathsCurrent(const engine::GroupList& list) {
    return allCurrent(list, [](const auto& g) { return pathsCurrent(peek(g), *g); });
  }
  const Keys& paths(const std::shared_ptr<engine::duplicates>& g) {
    Keys& k = of(g);
    if (!pathsCurrent(&k, *g)) {
      k.asciiPaths.clear();
      k.otherPaths.clear();
      for (const auto& c : g->listAll) {
        if (isAscii(c->urlFile)) {
          for (char ch : c->urlFile) k.asciiPaths += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
          k.asciiPaths += '\0';
        } else {
          k.otherPaths.push_back(
              QString::fromUtf8(platform::displayText(c->urlFile)).normalized(QString::NormalizationForm_C));
        }
      }
      k.hasPaths = true;
      k.pathsOf = g->listAll.size();
      k.pathsData = g->listAll.data();
    }
    return k;
  }
  static bool listedOnce(const engine::GroupList& all) {
    std::vector<const engine::duplicates*> groups(all.size());
    for (size_t i = 0; i < all.size(); ++i) groups[i] = all[i].get();
    engine::detail::parallelSort(groups.begin(), groups.end(), engine::detail::threadsFor(groups.size(), 8192),
                                 std::less<>(), 16384);
    return std::adjacent_find(groups.begin(), groups.end()) == groups.end();
  }
  // The name order as integers: every group of `all` ranked by its folded
  // name (equal names share a rank), remade only when a group of `list` has
  // no current rank. False when `list` holds a group outside `all`.
  bool rankNames(const engine::GroupList& list, const engine::GroupList& all) {
    auto current = [&](const std::shared_ptr<engine::duplicates>& g) {
      const Keys* k = peek(g);
      return nameCurrent(k, *g) && k->rankedIn == ranking_ && ranking_ != 0;
    };
    if (allCurrent(list, current)) return true;
    // The first ranking of a result folds every name and makes every
    // group's keys: a walk over every group's memory, on the pool unless a
    // group is listed twice (two threads would make its keys at once).
    const size_t n = all.size();
    const unsigned threads = engine::detail::threadsFor(n, 2048);
    const unsigned makers = listedOnce(all) ? threads : 1;
    std::vector<Keys*> keys(n);
    std::vector<size_t> at(n + 1, 0);
    engine::detail::parallelForBlocks(n, 1024, makers, [&](size_t i) {
      at[i + 1] = static_cast<size_t>(name(all[i]).size());  // folded now unless current
      keys[i] = &of(all[i]);
    });
    // The names side by side in one text, which the sort then reads from
    // the cache instead of every group's own.
    std::partial_sum(at.begin(), at.end(), at.begin());
    std::vector<char16_t> text(at[n]);
    engine::detail::parallelForBlocks(n, 1024, threads, [&](size_t i) {
      std::copy_n(keys[i]->name.utf16(), at[i + 1] - at[i], text.data() + at[i]);
    });
    auto nameAt = [&](uint32_t i) { return QStringView(text.data() + at[i], static_cast<qsizetype>(at[i + 1] - at[i])); };
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    // Equal names share a rank, so their order among themselves is free.
    engine::detail::parallelSort(order.begin(), order.end(), threads,
                                 [&](uint32_t x, uint32_t y) { return nameAt(x).compare(nameAt(y)) < 0; }, 8192);
    // Unique across lists: keys live in the groups, which lists may share.
    static std::atomic<uint64_t> rankings{0};
    ranking_ = ++rankings;
    std::vector<int64_t> rankAt(n, 0);
    for (size_t i = 1; i < n; ++i) rankAt[i] = rankAt[i - 1] + (nameAt(order[i]) != nameAt(order[i - 1]));
    engine::detail::parallelForBlocks(n, 1024, makers, [&](size_t i) {
      keys[order[i]]->rank = rankAt[i];
      keys[order[i]]->rankedIn = ranking_;
    });
    return allCurrent(list, current);
  }
  int64_t rankOf(const std::shared_ptr<engine::duplicates>& g) { return of(g).rank; }

 private:
  uint64_t ranking_ = 0;
};

ResultList::ResultList(engine::ScanState& state, ResultObserver& observer, Scheduler& scheduler)
    : keys_(std::make_shared<KeyCache>()), state_(state), observer_(&observer), scheduler_(scheduler),
      alive_(std::make_shared<int>(0)) {}

ResultList::ResultList(engine::ScanState& state, Scheduler& scheduler) : ResultList(state, nullObserver(), scheduler) {}

ResultObserver& ResultList::nullObserver() {
  static NullResultObserver none;
  return none;
}

void ResultList::setObserver(ResultObserver* observer) { observer_ = observer ? observer : &nullObserver(); }

void ResultList::later(double seconds, std::function<void(ResultList&)> step) {
  std::weak_ptr<int> alive = alive_;
  scheduler_.after(seconds, [this, alive, step = std::move(step)] {
    if (alive.lock()) step(*this);
  });
}

// --- list model ---

void ResultList::resetViewState() {
  typefilter = engine::kKindAll;
  typesort = kSortName;
  typesortorder = kAscending;
  searchText.clear();
  observer_->showKindFilter(engine::kKindAll);
  observer_->clearSearchField();
  setSortMenuItemOnstate();
}

void ResultList::getDiplayListAndReloadMainList() {
  selectedMain = 0;
  auto& display = state_.duplicateDisplayArray;
  if (defaults_) keepBy = storedKeepBy(*defaults_);  // the preference may have changed elsewhere
  engine::orderCopies(state_.duplicateMainArray, keepBy);
  display = state_.duplicateMainArray;
  filteredDuplicateArray(display);
  sortedDuplicateArray(display);
  observer_->reloadGroups();
  observer_->scrollGroupsTo(0);
  // The first row is now the current group: its copies, count and box follow.
  if (!display.empty()) {
    selectGroupRow(0);
    observer_->selectGroupRowInTable(0);
  } else {
    rowSubSave = 0;
    countSelected = 0;
    observer_->reloadCopies();
    setStateOfCheckBox();
  }
}

void ResultList::filteredDuplicateArray(engine::GroupList& list) const {
  if (typefilter != static_cast<uint64_t>(engine::kKindAll)) {
    const auto wanted = static_cast<int64_t>(typefilter);
    std::erase_if(list, [&](const auto& g) { return !g->type || *g->type != wanted; });
  }
  if (searchText.empty() || list.empty()) return;
  const PathMatcher matcher(searchText);
  // Matched on the pool; a group's paths are made on first use, on one
  // thread when a group is listed twice.
  const unsigned threads = engine::detail::threadsFor(list.size(), 4096);
  const bool ready = KeyCache::allPathsCurrent(list);
  std::vector<char> kept(list.size());
  engine::detail::parallelForBlocks(list.size(), 1024, ready || KeyCache::listedOnce(list) ? threads : 1, [&](size_t i) {
    const auto& k = keys_->paths(list[i]);
    kept[i] = matcher.matches(k.asciiPaths, k.otherPaths);
  });
  size_t to = 0;
  for (size_t i = 0; i < list.size(); ++i)
    if (kept[i] && to++ != i) list[to - 1] = std::move(list[i]);
  list.resize(to);
}

void ResultList::sortedDuplicateArray(engine::GroupList& list) const {
  if (typesort > kSortSelected) {
    platform::logLine("error");
    return;
  }
  const bool descending = typesortorder == static_cast<uint64_t>(kDescending);
  // By name: integer ranks made once for the whole result, else (a list
  // from elsewhere) the folded names themselves.
  const bool ranked = typesort == kSortName && keys_->rankNames(list, state_.duplicateMainArray);
  const bool byText = typesort == kSortName && !ranked;
  // Keys are computed once per group and sorted with the group's place in
  // the list, which keeps equal keys in main-list order.
  struct Keyed {
    int64_t number = 0;
    const QString* name = nullptr;
    size_t index = 0;
  };
  std::vector<Keyed> keyed(list.size());
  auto keyOf = [&](size_t i) {
    const auto& g = list[i];
    Keyed& k = keyed[i];
    k.index = i;
    switch (typesort) {
      case kSortName:
        if (ranked) k.number = keys_->rankOf(g);
        else k.name = &keys_->name(g);
        break;
      case kSortTotalSize:
        k.number = g->sizeFile * static_cast<int64_t>(g->listAll.size());
        break;
      case kSortCopies:
        k.number = static_cast<int64_t>(g->listAll.size());
        break;
      case kSortKind:
        k.number = g->type ? *g->type : -1;
        break;
      case kSortSelected:
        k.number = state_.duplicateSelectedArray.countIn(*g);
        break;
    }
  };
  // Reading the keys is a walk over every group's memory; the folded names
  // and the selected counts are made on first use, on this thread alone.
  const unsigned threads = engine::detail::threadsFor(list.size(), 8192);
  const bool readOnly = !byText && typesort != kSortSelected;
  engine::detail::parallelForBlocks(list.size(), 4096, readOnly ? threads : 1, keyOf);
  engine::detail::parallelSort(keyed.begin(), keyed.end(), threads, [&](const Keyed& a, const Keyed& b) {
    const int c = byText ? a.name->compare(*b.name)  // folded: case is ignored
                         : (a.number < b.number ? -1 : (a.number > b.number ? 1 : 0));
    if (c != 0) return descending ? c > 0 : c < 0;
    return a.index < b.index;
  }, 16384);
  engine::GroupList sorted;
  sorted.reserve(list.size());
  for (const Keyed& k : keyed) sorted.push_back(std::move(list[k.index]));
  list = std::move(sorted);
}

bool ResultList::filterUsingTypeAction(int64_t tag) {
  observer_->showKindFilter(tag);
  if (static_cast<uint64_t>(tag) == typefilter) return false;
  typefilter = static_cast<uint64_t>(tag);
  getDiplayListAndReloadMainList();
  return true;
}

void ResultList::sortDuplicatesFor(int64_t tag) {
  const auto t = static_cast<uint64_t>(tag);
  if (t == typesortorder || t == typesort) {
    platform::logLine("no need to sort");
  } else {
    if (tag == kAscending || tag == kDescending) typesortorder = t;
    else typesort = t;
    platform::logLine("sorting");
    later(0.1, [](ResultList& self) {
      // A scan started meanwhile owns the lists until it ends.
      if (!self.state_.isScanRunning.load()) self.getDiplayListAndReloadMainList();
    });
  }
  setSortMenuItemOnstate();
}

void ResultList::setSortMenuItemOnstate() {
  observer_->showSortMenuTitle(static_cast<int64_t>(typesort));
  later(0.2, [](ResultList& self) {
    self.observer_->showSortMenuStates(static_cast<int64_t>(self.typesort), static_cast<int64_t>(self.typesortorder));
  });
}

void ResultList::searchFilterAction(const std::string& text) {
  searchText = text;
  getDiplayListAndReloadMainList();
}

// --- selection rules ---

void ResultList::AutoSelectAction(bool keepNewest) {
  auto& selection = state_.duplicateSelectedArray;
  selection.clear();
  // The copies each shown group gives are found and listed side by side on
  // the pool (a walk over every copy); the selection then takes them in order.
  const auto& groups = state_.duplicateDisplayArray;
  constexpr size_t kBlock = 1024;
  std::vector<engine::CopyList> parts((groups.size() + kBlock - 1) / kBlock);
  engine::detail::parallelFor(parts.size(), engine::detail::threadsFor(groups.size(), 4 * kBlock), [&](size_t b) {
    engine::CopyList mine;  // apart from the others' heads, which share cache lines
    for (size_t i = b * kBlock; i < std::min(groups.size(), (b + 1) * kBlock); ++i)
      eachAllButKept(*groups[i], keepNewest, includeShared, [&](const auto& copy) { mine.push_back(copy); });
    parts[b] = std::move(mine);
  });
  size_t chosen = 0;
  for (const auto& part : parts) chosen += part.size();
  selection.reserve(chosen);
  for (auto& part : parts)
    for (auto& copy : part) selection.push_back(std::move(copy));
  afterAutoSelect();
}

void ResultList::deselectAll() {
  state_.duplicateSelectedArray.clear();
  afterAutoSelect();
}

void ResultList::afterAutoSelect() {
  observer_->reloadGroups();
  if (currentGroup()) {
    selectGroupRow(selectedMain);
    observer_->selectGroupRowInTable(selectedMain);
  }
  updateToolbarState();
  if (currentGroup()) observer_->scrollGroupsTo(selectedMain);
}

void ResultList::keepSegmentAction(int64_t segment) {
  const auto group = currentGroup();
  if (!group) return;
  auto& selection = state_.duplicateSelectedArray;
  selection.removeAllOf(*group);
  if (segment == 1) appendAllButKept(selection, *group, true, includeShared);
  else if (segment != 0) appendAllButKept(selection, *group, false, includeShared);
  reloadRow();
}

void ResultList::checkBoxActionMain(ResultObserver::CheckState newState) {
  const auto group = currentGroup();
  if (!group) return;
  auto& selection = state_.duplicateSelectedArray;
  selection.removeAllOf(*group);
  if (newState == ResultObserver::CheckState::Mixed) observer_->setGroupCheckBox(ResultObserver::CheckState::On);
  if (newState != ResultObserver::CheckState::Off) appendRange(selection, group->listAll, 0, group->listAll.size());
  reloadRow();
}

void ResultList::checkBoxActionFromTableRow(int64_t row) {
  const auto group = currentGroup();
  if (!group || row < 0 || static_cast<size_t>(row) >= group->listAll.size()) return;
  const auto& copy = group->listAll[static_cast<size_t>(row)];
  auto& selection = state_.duplicateSelectedArray;
  if (!selection.remove(*copy)) selection.push_back(copy);
  observer_->reloadGroupRow(selectedMain);
  countSelected = selectedCountIn(*group);
  updateToolbarState();
  setStateOfCheckBox();
}

void ResultList::keepInFolders(const std::vector<std::string>& folders) {
  auto& selection = state_.duplicateSelectedArray;
  const auto& groups = state_.duplicateDisplayArray;
  // What each shown group keeps and gives, found side by side on the pool.
  struct Change {
    bool held = false;  // a copy lies in one of the folders
    engine::CopyList chosen;
  };
  std::vector<Change> changes(groups.size());
  engine::detail::parallelForBlocks(groups.size(), 256, engine::detail::threadsFor(groups.size(), 1024), [&](size_t i) {
    const engine::duplicates& g = *groups[i];
    const auto at = firstFolderHolding(g, folders);
    if (!at) return;
    changes[i].held = true;
    changes[i].chosen = givenUpForFolder(g, folders[*at], includeShared);
  });
  // Those groups' copies leave the selection in one pass, and each group's
  // choice comes after, in the list's order. A copy two of them list is
  // decided by the later one, as going one group after another decides it.
  engine::PointerSet leaving;
  size_t listed = 0;
  for (size_t i = 0; i < groups.size(); ++i) listed += changes[i].held ? groups[i]->listAll.size() : 0;
  leaving.reserve(listed);
  bool listedTwice = false;
  for (size_t i = 0; i < groups.size(); ++i)
    if (changes[i].held)
      for (const auto& c : groups[i]->listAll) listedTwice |= !leaving.insert(c.get());
  selection.removeIf([&](const auto& c) { return leaving.contains(c.get()); });
  std::unordered_map<const engine::duplicateFile*, size_t> lastListing;
  if (listedTwice)
    for (size_t i = 0; i < groups.size(); ++i)
      if (changes[i].held)
        for (const auto& c : groups[i]->listAll) lastListing[c.get()] = i;
  for (size_t i = 0; i < groups.size(); ++i)
    for (const auto& c : changes[i].chosen)
      if (!listedTwice || lastListing[c.get()] == i) selection.push_back(c);
  afterAutoSelect();
}

void ResultList::setKeepBy(engine::DateBasis basis) {
  keepBy = basis;
  if (defaults_) {
    defaults_->setText(kKeepByDateKey, dateBasisWord(basis));
    defaults_->synchronize();
  }
  engine::orderCopies(state_.duplicateMainArray, basis);
  observer_->reloadGroups();
  if (currentGroup()) {
    selectGroupRow(selectedMain);
    observer_->selectGroupRowInTable(selectedMain);
  }
}

void ResultList::useDefaults(platform::UserDefaults& defaults) {
  defaults_ = &defaults;
  keepBy = storedKeepBy(defaults);
}

void ResultList::setStateOfCheckBox() {
  using CS = ResultObserver::CheckState;
  const auto group = currentGroup();
  if (!group || countSelected <= 0) observer_->setGroupCheckBox(CS::Off);
  else if (countSelected == static_cast<int64_t>(group->listAll.size())) observer_->setGroupCheckBox(CS::On);
  else observer_->setGroupCheckBox(CS::Mixed);
}

void ResultList::reloadRow() {
  if (!currentGroup()) return;
  observer_->reloadGroupRow(selectedMain);
  selectGroupRow(selectedMain);
  updateToolbarState();
}

bool ResultList::selectGroupRow(int64_t row) {
  if (row < 0 || static_cast<size_t>(row) >= state_.duplicateDisplayArray.size()) return true;
  observer_->redrawGroupRows(row, selectedMain);
  selectedMain = row;
  rowSubSave = 0;
  observer_->reloadCopies();
  observer_->scrollCopiesToTop();
  countSelected = selectedCountIn(*state_.duplicateDisplayArray[static_cast<size_t>(row)]);
  setStateOfCheckBox();
  return true;
}

// --- helpers ---

std::shared_ptr<engine::duplicates> ResultList::currentGroup() const {
  const auto& display = state_.duplicateDisplayArray;
  if (selectedMain < 0 || static_cast<size_t>(selectedMain) >= display.size()) return nullptr;
  return display[static_cast<size_t>(selectedMain)];
}

int64_t ResultList::selectedCountIn(const engine::duplicates& group) const {
  return state_.duplicateSelectedArray.countIn(group);
}

bool ResultList::isSelected(const engine::duplicateFile& copy) const {
  return state_.duplicateSelectedArray.contains(copy);
}

void ResultList::updateToolbarState() { observer_->setToolbarState(state_.duplicateSelectedArray.empty() ? 5 : 6); }

}  // namespace review
