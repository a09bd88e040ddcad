/*
 * Tests the model behind the result screen: which groups are shown, in what order, and which
 * copies are selected. Each test fills the main list of a ScanState, has the ResultList rebuild
 * the display list from it, then drives the filter, sort and check box actions. Results are read
 * from the shared state and from a Recorder that stands in for the screen. The display list
 * follows the main list, the filter, the search and the sort only at a rebuild, so a test that
 * sets those fields directly must ask for one. Delayed steps go through a scheduler, which some
 * tests replace with one that holds them back.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "platform/Log.h"
#include "review/ResultList.h"

#include "support/LogCapture.h"
#include "support/FakeFacts.h"
using testsupport::FakeFacts;

using testsupport::LogCapture;

using namespace engine;
using review::ResultList;
using review::ResultObserver;
using CS = review::ResultObserver::CheckState;

namespace {


// Records the screen effects the model asks for.
struct Recorder : ResultObserver {
  // Calls in the order made, with the row number in the text, so that tests can check both the
  // sequence and the row. Tests clear it before the action they look at.
  std::vector<std::string> calls;
  // The -1 here and below means "not told yet", so a test can see that a value was never sent.
  int toolbar = -1;
  CS box = CS::Off;
  int64_t kindTag = -1, menuTitle = -1, menuSort = -1, menuOrder = -1;
  void reloadGroups() override { calls.push_back("reloadGroups"); }
  void scrollGroupsTo(int64_t r) override { calls.push_back("scrollGroupsTo " + std::to_string(r)); }
  void reloadGroupRow(int64_t r) override { calls.push_back("reloadGroupRow " + std::to_string(r)); }
  void selectGroupRowInTable(int64_t r) override { calls.push_back("selectGroupRowInTable " + std::to_string(r)); }
  void reloadCopies() override { calls.push_back("reloadCopies"); }
  void redrawGroupRows(int64_t, int64_t) override {}
  void scrollCopiesToTop() override {}
  void setGroupCheckBox(CS s) override { box = s; }
  void setToolbarState(int s) override { toolbar = s; }
  void showSortMenuTitle(int64_t i) override { menuTitle = i; }
  void showSortMenuStates(int64_t s, int64_t o) override { menuSort = s, menuOrder = o; }
  void showKindFilter(int64_t t) override { kindTag = t; }
  void clearSearchField() override { calls.push_back("clearSearchField"); }
  // Compares the whole text, so a call with a row must be given with it, as in "scrollGroupsTo 0".
  bool called(const std::string& c) const { return std::find(calls.begin(), calls.end(), c) != calls.end(); }
};

// Holds delayed steps until the test runs them.
struct HeldScheduler : review::Scheduler {
  // Each step with its delay in seconds. The delay is only recorded for tests to check; it plays
  // no part in when the step runs.
  std::vector<std::pair<double, std::function<void()>>> pending;
  void after(double s, std::function<void()> step) override { pending.emplace_back(s, std::move(step)); }
  void runAll() {
    // The queue is moved out first, because a step may queue another one, and growing the vector
    // during the loop would invalidate it. Steps added that way wait for the next runAll().
    auto steps = std::move(pending);
    pending.clear();
    for (auto& [s, step] : steps) step();
  }
};


// Gives each test a state, a recording screen and a list joined to both. The members are built in
// the order declared, so state, screen and scheduler must stay above the list that is constructed
// from them.
class ResultListTest : public ::testing::Test {
 protected:
  FakeFacts fs;
  ScanState state;
  Recorder screen;
  review::ImmediateScheduler now;
  ResultList list{state, screen, now};

  // A group of regular files; copy i is created at second i + 1 unless
  // dates are given, so listAll keeps the order of `paths`.
  std::shared_ptr<duplicates> addGroup(const std::vector<std::string>& paths, int64_t size,
                                       std::vector<double> dates = {}) {
    for (size_t i = 0; i < paths.size(); ++i) {
      platform::FileFacts f;
      f.kind = platform::ItemKind::Regular;
      // Dates may cover only the first paths; a later copy falls back to i + 1. The facts must be
      // in place before initWithURL, which is handed fs and orders the copies by these dates.
      f.creationSeconds = i < dates.size() ? dates[i] : double(i + 1);
      fs.items[paths[i]] = f;
    }
    auto g = duplicates::initWithURL(paths, size, fs);
    // Adds to the main list only. The group isn't shown until the next rebuild.
    state.duplicateMainArray.push_back(g);
    return g;
  }
  // Rebuilds the shown list sorted by key in order.
  void showSorted(uint64_t key, uint64_t order) {
    list.typesort = key;
    list.typesortorder = order;
    list.getDiplayListAndReloadMainList();
  }
  std::vector<std::string> shownOriginals() const {
    std::vector<std::string> out;
    for (auto& g : state.duplicateDisplayArray) out.push_back(g->original);
    return out;
  }
  // Raw pointers let tests compare the identity of the copies and the order in which they were
  // selected, not just their paths.
  std::vector<duplicateFile*> selection() const {
    std::vector<duplicateFile*> out;
    for (auto& c : state.duplicateSelectedArray) out.push_back(c.get());
    return out;
  }
  // The copies of g at the given indexes, in the order given, for comparing with selection().
  // Index 0 is the original, the oldest copy.
  static std::vector<duplicateFile*> copies(const duplicates& g, std::initializer_list<size_t> idx) {
    std::vector<duplicateFile*> out;
    for (size_t i : idx) out.push_back(g.listAll[i].get());
    return out;
  }
};

}  // namespace

TEST_F(ResultListTest, KindFilterAndRebuild) {
  auto photo = addGroup({"/p/a.jpg", "/p/b.jpg"}, 10);
  auto text = addGroup({"/t/a.txt", "/t/b.txt"}, 10);
  auto photo2 = addGroup({"/p/c.png", "/p/d.png"}, 10);
  // Puts the copy straight into the shared selection, without a check box action, so the filters
  // below have something to hide.
  state.duplicateSelectedArray.push_back(text->listAll[1]);
  list.getDiplayListAndReloadMainList();
  ASSERT_EQ(state.duplicateDisplayArray.size(), 3u);
  EXPECT_EQ(state.duplicateDisplayArray[0], photo) << "the display list holds the main list's objects";

  // Moves off row 0 first, so that the later check of row 0 proves the rebuild reset it.
  list.selectGroupRow(2);
  screen.calls.clear();
  EXPECT_TRUE(list.filterUsingTypeAction(kKindPhoto));
  EXPECT_EQ(shownOriginals(), (std::vector<std::string>{"/p/a.jpg", "/p/c.png"}));
  EXPECT_EQ(list.selectedMain, 0) << "a rebuild makes the first row current";
  EXPECT_EQ(screen.kindTag, kKindPhoto);
  EXPECT_TRUE(screen.called("reloadGroups"));
  EXPECT_TRUE(screen.called("scrollGroupsTo 0"));
  EXPECT_EQ(selection(), copies(*text, {1})) << "a filter hiding a selected copy keeps it selected";

  // Choosing the active kind again returns false and leaves the lists alone, but the button state
  // must still be right.
  screen.calls.clear();
  EXPECT_FALSE(list.filterUsingTypeAction(kKindPhoto));
  EXPECT_EQ(screen.kindTag, kKindPhoto) << "the active button stays on";
  EXPECT_TRUE(screen.calls.empty()) << "and nothing is rebuilt";

  list.filterUsingTypeAction(kKindMedia);
  EXPECT_TRUE(state.duplicateDisplayArray.empty());
  EXPECT_EQ(list.currentGroup(), nullptr);
  EXPECT_EQ(screen.box, CS::Off);
  EXPECT_EQ(selection(), copies(*text, {1}));

  // A group whose original vanished has no kind: only "all kinds" shows it.
  auto kindless = std::make_shared<duplicates>(*photo2);
  kindless->type.reset();
  state.duplicateMainArray.push_back(kindless);
  for (int64_t tag : {int64_t(kKindPhoto), int64_t(kKindOther)}) {
    list.filterUsingTypeAction(tag);
    for (auto& g : state.duplicateDisplayArray) EXPECT_NE(g, kindless);
  }
  // All four entries return: photo, text, photo2 and the one without a kind.
  list.filterUsingTypeAction(kKindAll);
  EXPECT_EQ(state.duplicateDisplayArray.size(), 4u);
}

// Matching uses the path as displayed, with letter case and Unicode composition evened out. A lone
// \xe9 isn't valid UTF-8 and is displayed as U+FFFD, so it is found by typing that character.
// "Cafe" followed by a combining accent is found by the single composed letter.
TEST_F(ResultListTest, SearchMatchesWholeDisplayedPathsIgnoringCase) {
  addGroup({"/home/u/Photos/one.dat", "/home/u/x/one.dat"}, 10);
  addGroup({"/home/u/docs/Report.TXT", "/home/u/y/report.txt"}, 10);
  addGroup({"/home/u/caf\xe9/latin1.bin", "/home/u/z/latin1.bin"}, 10);    // not UTF-8
  addGroup({"/home/u/\xc3\x84rger/a", "/home/u/w/a"}, 10);                  // "Ärger"
  addGroup({"/home/u/Cafe\xcc\x81/nfd", "/home/u/v/nfd"}, 10);              // "Café" decomposed
  // Each search text with the originals it should show, in name order. The name is the last path
  // component, so "a" comes before "latin1.bin" even though its folder starts with a non-ASCII
  // letter.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"photos", {"/home/u/Photos/one.dat"}},            // a folder name, another letter case
      {"PHOTOS/ONE", {"/home/u/Photos/one.dat"}},
      {"report.txt", {"/home/u/docs/Report.TXT"}},        // the group's other copy matches
      {"caf\xef\xbf\xbd", {"/home/u/caf\xe9/latin1.bin"}},  // the displayed form of the bad byte
      {"\xc3\xa4rger", {"/home/u/\xc3\x84rger/a"}},        // "ärger": case beyond ASCII
      {"caf\xc3\xa9/", {"/home/u/Cafe\xcc\x81/nfd"}},       // typed composed
      {"photos ", {}},                                     // the text is used unchanged
      {"*.dat", {}},                                       // no wildcards
      {"/home/u/", {"/home/u/\xc3\x84rger/a", "/home/u/caf\xe9/latin1.bin", "/home/u/Cafe\xcc\x81/nfd",
                    "/home/u/Photos/one.dat", "/home/u/docs/Report.TXT"}},  // by name
  };
  for (const auto& [text, expected] : cases) {
    list.searchFilterAction(text);
    EXPECT_EQ(shownOriginals(), expected) << text;
  }
  // An empty search text hides nothing.
  list.searchFilterAction("");
  EXPECT_EQ(state.duplicateDisplayArray.size(), 5u);

  // Search and kind filter narrow together.
  list.filterUsingTypeAction(kKindText);
  // "u/" occurs in all five groups, so the kind filter alone cuts the result down to the text
  // file.
  list.searchFilterAction("u/");
  EXPECT_EQ(shownOriginals(), (std::vector<std::string>{"/home/u/docs/Report.TXT"}));
}

// A group's sort name comes from its original. Here "zeta" is removed and "alpha" takes its place,
// so the group must move ahead of "beta" at the next rebuild rather than keep the name it was
// sorted by before.
TEST_F(ResultListTest, NameSortFollowsANewOriginal) {
  auto z = addGroup({"/1/zeta", "/2/alpha"}, 10);
  auto b = addGroup({"/1/beta", "/2/beta"}, 10);
  showSorted(review::kSortName, review::kAscending);
  EXPECT_EQ(state.duplicateDisplayArray, (GroupList{b, z}));
  // The original went, as a removal leaves it: the group is named by its new first copy.
  z->listAll.erase(z->listAll.begin());
  z->original = z->listAll.front();
  list.getDiplayListAndReloadMainList();
  EXPECT_EQ(state.duplicateDisplayArray, (GroupList{z, b}));
}

TEST_F(ResultListTest, LargeListsSortLikeAStableSortOfTheirKeys) {
  // Enough groups for the keys to be read on several threads, and few
  // distinct keys, so that most of the order is the ties' main-list order.
  for (int i = 0; i < 20000; ++i) {
    const std::string name = "/" + std::to_string(i) + "/" + std::string(1, char('a' + i % 7));
    // Paths look like "/12/f1" and "/12/f2". There are seven letters and eleven sizes (0 to 10)
    // over 20000 groups, so ties are plentiful.
    addGroup({name + "1", name + "2"}, (i * 37) % 11);
  }
  // A copy of the main list as it is now. The checks below use it after more groups have been
  // added.
  const GroupList main = state.duplicateMainArray;
  auto keyOf = [](uint64_t key, const std::shared_ptr<duplicates>& g) -> int64_t {
    if (key == review::kSortName) return g->original.str().end()[-2];  // the letter of "…/c1"
    // Each group has two copies, so twice the file size is its total.
    return g->sizeFile * 2;
  };
  for (const uint64_t key : {review::kSortName, review::kSortTotalSize}) {
    for (const uint64_t order : {review::kAscending, review::kDescending}) {
      GroupList expected = main;
      std::stable_sort(expected.begin(), expected.end(), [&](const auto& x, const auto& y) {
        // Descending uses its own comparison instead of reversing the ascending result, since a
        // reversal would also turn round the groups that tie.
        return order == review::kAscending ? keyOf(key, x) < keyOf(key, y) : keyOf(key, x) > keyOf(key, y);
      });
      showSorted(key, order);
      EXPECT_TRUE(state.duplicateDisplayArray == expected) << "key " << key << ", order " << order;
    }
  }
  // Auto Select finds each group's copies on several threads: the
  // selection is every copy but the original, in the shown order.
  list.AutoSelectAction(false);
  engine::CopyList all;
  // Starts at index 1 because keeping the oldest leaves the original, at index 0, unselected.
  for (const auto& g : state.duplicateDisplayArray) all.insert(all.end(), g->listAll.begin() + 1, g->listAll.end());
  EXPECT_TRUE(state.duplicateSelectedArray.list() == all) << state.duplicateSelectedArray.size() << " selected";
  list.deselectAll();

  // A search over them matches on several threads and keeps the order.
  list.typesort = review::kSortTotalSize;
  list.typesortorder = review::kAscending;
  list.searchFilterAction("7/");
  GroupList expected;
  // "7/" can only match at the end of the number folder, so it finds the groups whose index ends
  // in 7: "/17/d1" matches, "/71/b1" doesn't. That makes 2000 of the 20000.
  for (size_t i = 0; i < main.size(); ++i)
    if (i % 10 == 7) expected.push_back(main[i]);
  std::stable_sort(expected.begin(), expected.end(), [&](const auto& x, const auto& y) { return x->sizeFile < y->sizeFile; });
  EXPECT_TRUE(state.duplicateDisplayArray == expected) << state.duplicateDisplayArray.size() << " shown";
  // The search has to be cleared, or it would hide the twin groups added next.
  list.searchFilterAction("");

  // A new group listed twice gets one set of keys, made on one thread, and
  // is shown twice.
  const auto twin = addGroup({"/twin/a1", "/twin/a2"}, 3);
  state.duplicateMainArray.insert(state.duplicateMainArray.begin(), twin);  // far from the other
  showSorted(review::kSortName, review::kAscending);
  // A reference, so it also shows the result of the search at the end of the test.
  const auto& shown = state.duplicateDisplayArray;
  ASSERT_EQ(shown.size(), main.size() + 2);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), twin), 2);
  const auto twin2 = addGroup({"/twin2/b1", "/twin2/b2"}, 4);
  state.duplicateMainArray.insert(state.duplicateMainArray.begin(), twin2);
  // The folder name with its slash leaves out "/twin/", so only the two entries of the newer group
  // remain.
  list.searchFilterAction("twin2/");
  EXPECT_EQ(shown, (GroupList{twin2, twin2}));
}

// Sizes, copy counts, kinds and selected counts are chosen so that the copy count is the only key
// with a tie. For the other keys descending is the exact reverse of ascending; for copies, c and d
// with two each stay in main-list order both ways.
TEST_F(ResultListTest, SortKeysBothDirections) {
  // Each key orders the groups differently. Main-list order: b, C, a, d.
  auto b = addGroup({"/1/b.txt", "/2/b.txt", "/3/b.txt"}, 100);          // total 300, 3 copies, text
  auto c = addGroup({"/1/C.jpg", "/2/C.jpg"}, 50);                        // 100, 2, photo
  auto a = addGroup({"/1/a.zip", "/2/a.zip", "/3/a.zip", "/4/a.zip"}, 5);  // 20, 4, archive
  auto d = addGroup({"/1/d.mov", "/2/d.mov"}, 1000);                      // 2000, 2, media
  // Only the number of selected copies in each group matters for the sort. The mixed order also
  // shows that rebuilding leaves the selection's own order untouched.
  state.duplicateSelectedArray = {a->listAll[0], c->listAll[0], c->listAll[1], d->listAll[1], a->listAll[2],
                                  a->listAll[3]};  // a: 3, c: 2, d: 1, b: 0
  const auto before = selection();
  struct Case {
    uint64_t key;
    std::vector<std::shared_ptr<duplicates>> ascending;
  };
  const Case cases[] = {
      {review::kSortName, {a, b, c, d}},  // "C.jpg" between b and d: case ignored
      {review::kSortTotalSize, {a, c, b, d}},
      {review::kSortCopies, {c, d, b, a}},  // c and d tie: main-list order
      {review::kSortKind, {a, b, c, d}},    // 30, 40, 50, 60
      {review::kSortSelected, {b, d, c, a}},
  };
  for (const auto& cs : cases) {
    showSorted(cs.key, review::kAscending);
    EXPECT_EQ(state.duplicateDisplayArray, cs.ascending) << "key " << cs.key;
    list.typesortorder = review::kDescending;
    list.getDiplayListAndReloadMainList();
    auto descending = state.duplicateDisplayArray;
    if (cs.key == review::kSortCopies) {
      EXPECT_EQ(descending, (GroupList{a, b, c, d})) << "ties keep main-list order in both directions";
    } else {
      EXPECT_EQ(descending, GroupList(cs.ascending.rbegin(), cs.ascending.rend())) << "key " << cs.key;
    }
  }
  EXPECT_EQ(selection(), before) << "sorting never changes the selection";

  LogCapture log;
  // An unknown key leaves the list as it was and logs one line, instead of falling back to another
  // order.
  list.typesort = 9;
  engine::GroupList order{d, a, c};
  list.sortedDuplicateArray(order);
  EXPECT_EQ(order, (GroupList{d, a, c}));
  EXPECT_EQ(log.lines(), std::vector<std::string>{"error"});
}

// sortDuplicatesFor takes a sort key or a direction through the same argument. A value already in
// force only logs and queues a menu refresh at 0.2 s. A new value also changes the title at once
// and queues the rebuild at 0.1 s, ahead of that refresh.
TEST_F(ResultListTest, SortActionLogsAndRebuildsLater) {
  HeldScheduler held;
  ResultList delayed(state, screen, held);
  addGroup({"/x/b", "/y/b"}, 10);
  addGroup({"/x/a", "/y/a", "/z/a"}, 10);
  delayed.resetViewState();
  // Empties the queue of whatever the reset put there, so the counts of pending steps below cover
  // the sort action alone.
  held.runAll();
  delayed.getDiplayListAndReloadMainList();
  EXPECT_EQ(shownOriginals(), (std::vector<std::string>{"/x/a", "/x/b"}));

  {
    LogCapture log;
    for (int64_t same : {int64_t(review::kSortName), int64_t(review::kAscending)}) {
      screen.calls.clear();
      // Back to "not told yet", so that a title of 0 afterwards proves the refresh really sent it.
      screen.menuTitle = -1;
      delayed.sortDuplicatesFor(same);
      ASSERT_EQ(held.pending.size(), 1u) << "only the menu refresh is queued";
      EXPECT_DOUBLE_EQ(held.pending[0].first, 0.2);
      held.runAll();
      EXPECT_EQ(screen.menuTitle, 0);
      EXPECT_FALSE(screen.called("reloadGroups"));
    }
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"no need to sort", "no need to sort"}));
  }

  LogCapture log;
  delayed.sortDuplicatesFor(review::kSortCopies);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"sorting"});
  EXPECT_EQ(delayed.typesort, uint64_t(review::kSortCopies));
  EXPECT_EQ(screen.menuTitle, review::kSortCopies) << "the title follows at once";
  ASSERT_EQ(held.pending.size(), 2u);
  EXPECT_DOUBLE_EQ(held.pending[0].first, 0.1);
  EXPECT_DOUBLE_EQ(held.pending[1].first, 0.2);
  EXPECT_EQ(shownOriginals(), (std::vector<std::string>{"/x/a", "/x/b"})) << "nothing moves before the delay";
  held.runAll();
  // Ascending by copies: b has two and a has three, the reverse of the name order shown before.
  EXPECT_EQ(shownOriginals(), (std::vector<std::string>{"/x/b", "/x/a"}));
  EXPECT_EQ(screen.menuSort, review::kSortCopies);
  EXPECT_EQ(screen.menuOrder, review::kAscending);

  // A direction value changes the order and leaves the key on copies.
  delayed.sortDuplicatesFor(review::kDescending);
  EXPECT_EQ(delayed.typesort, uint64_t(review::kSortCopies));
  EXPECT_EQ(delayed.typesortorder, uint64_t(review::kDescending));
  held.runAll();
  EXPECT_EQ(shownOriginals(), (std::vector<std::string>{"/x/a", "/x/b"}));
  EXPECT_EQ(screen.menuOrder, review::kDescending);

  // Moves the filter and the search text off their defaults, as the sort key and direction already
  // are, so that the reset has all four to put back.
  delayed.filterUsingTypeAction(kKindFolder);
  delayed.searchText = "a";
  delayed.resetViewState();
  EXPECT_EQ(delayed.typefilter, uint64_t(kKindAll));
  EXPECT_EQ(delayed.typesort, uint64_t(review::kSortName));
  EXPECT_EQ(delayed.typesortorder, uint64_t(review::kAscending));
  EXPECT_TRUE(delayed.searchText.empty());
  EXPECT_EQ(screen.kindTag, kKindAll);
  EXPECT_TRUE(screen.called("clearSearchField"));
}

// Queued steps can outlive both the list that queued them and the conditions they were queued
// under. They must check when they run, not when they are queued, whether the list still exists
// and whether a scan is running.
TEST_F(ResultListTest, DelayedRebuildSkippedWhenListGoneOrScanRunning) {
  HeldScheduler held;
  addGroup({"/x/b", "/y/b"}, 10);
  addGroup({"/x/a", "/y/a", "/z/a"}, 10);
  {
    // The inner scope destroys this list while its steps are still held.
    ResultList gone(state, screen, held);
    gone.sortDuplicatesFor(review::kSortCopies);
  }
  screen.calls.clear();
  held.runAll();  // must neither crash nor touch the screen
  EXPECT_TRUE(screen.calls.empty());
  EXPECT_EQ(screen.menuSort, -1);

  // A scan started within the delay owns the lists until it ends.
  ResultList delayed(state, screen, held);
  delayed.sortDuplicatesFor(review::kSortCopies);
  state.isScanRunning = true;
  held.runAll();
  // Nothing was shown earlier in this test, so an empty display list means the rebuild was
  // skipped.
  EXPECT_TRUE(state.duplicateDisplayArray.empty());
  EXPECT_FALSE(screen.called("reloadGroups"));
}

// With nothing selected both groups count 0 and keep main-list order. Checking a copy in g2 makes
// the counts 0 and 1, but rows must not jump about under the user's clicks, so the new order
// appears only at the next rebuild.
TEST_F(ResultListTest, SortBySelectedCountUsesTheSelectionAtRebuild) {
  auto g1 = addGroup({"/a/1", "/b/1"}, 10);
  auto g2 = addGroup({"/a/2", "/b/2"}, 10);
  showSorted(review::kSortSelected, review::kDescending);
  EXPECT_EQ(state.duplicateDisplayArray, (GroupList{g1, g2}));
  list.selectGroupRow(1);
  list.checkBoxActionFromTableRow(0);
  EXPECT_EQ(state.duplicateDisplayArray, (GroupList{g1, g2})) << "a selection change alone does not re-sort";
  list.getDiplayListAndReloadMainList();
  EXPECT_EQ(state.duplicateDisplayArray, (GroupList{g2, g1}));
}

// Auto-select replaces the whole selection, including choices in groups the filter hides, so
// copies the user can't see don't stay chosen. It then selects all but one copy in each shown
// group and leaves the current row where it was.
TEST_F(ResultListTest, AutoSelectKeepsOneCopyPerShownGroupAndClearsHiddenOnes) {
  auto two = addGroup({"/p/a-old.jpg", "/p/a-new.jpg"}, 10);
  auto three = addGroup({"/p/b1.png", "/p/b2.png", "/p/b3.png"}, 10);
  auto hidden = addGroup({"/t/c1.txt", "/t/c2.txt"}, 10);
  list.getDiplayListAndReloadMainList();
  // By name the text group is row 2. It is fully selected here before the photo filter hides it.
  list.selectGroupRow(2);
  list.checkBoxActionMain(CS::On);
  EXPECT_EQ(selection(), copies(*hidden, {0, 1}));

  list.filterUsingTypeAction(kKindPhoto);
  list.selectGroupRow(1);
  screen.calls.clear();
  list.AutoSelectAction(true);
  EXPECT_EQ(selection(), (std::vector<duplicateFile*>{two->listAll[0].get(), three->listAll[0].get(),
                                                      three->listAll[1].get()}))
      << "keep Newest selects the original of a two-copy group; the hidden group is cleared";
  EXPECT_EQ(screen.toolbar, 6);
  EXPECT_EQ(list.selectedMain, 1) << "the current group stays";
  // Counts the current group only: two of the three copies of the second photo group, hence the
  // mixed box.
  EXPECT_EQ(list.countSelected, 2);
  EXPECT_EQ(screen.box, CS::Mixed);
  // The table is reloaded first, and the scroll to the current row comes last.
  EXPECT_EQ(screen.calls.front(), "reloadGroups");
  EXPECT_TRUE(screen.called("selectGroupRowInTable 1"));
  EXPECT_EQ(screen.calls.back(), "scrollGroupsTo 1");

  list.AutoSelectAction(false);
  EXPECT_EQ(selection(), (std::vector<duplicateFile*>{two->listAll[1].get(), three->listAll[1].get(),
                                                      three->listAll[2].get()}))
      << "the other rule keeps each original";

  list.deselectAll();
  EXPECT_TRUE(state.duplicateSelectedArray.empty());
  EXPECT_EQ(screen.toolbar, 5);
  EXPECT_EQ(list.countSelected, 0);
  EXPECT_EQ(screen.box, CS::Off);
  EXPECT_TRUE(screen.called("reloadGroups")) << "every badge is redrawn";
}

// The paths are given newest first, so path order and date order disagree and the dates have to
// decide. 36000 and 32400 are 10:00 and 09:00 in seconds. Keeping the newest therefore selects the
// original, "/d/nine".
TEST_F(ResultListTest, KeepNewestFollowsCreationDates) {
  // Created 10:00 and 09:00: the 09:00 copy is the original, the 10:00 one the newest.
  auto g = addGroup({"/d/ten", "/d/nine"}, 10, {36000, 32400});
  list.getDiplayListAndReloadMainList();
  list.AutoSelectAction(true);
  ASSERT_EQ(state.duplicateSelectedArray.size(), 1u);
  EXPECT_EQ(state.duplicateSelectedArray[0]->urlFile, "/d/nine");
  EXPECT_EQ(g->original, "/d/nine");
}

// The argument is the state the box has after the click. On and mixed both select the whole group;
// off clears it. The other group's selected copy must come through each step.
TEST_F(ResultListTest, GroupCheckBoxCycle) {
  auto other = addGroup({"/o/1", "/o/2"}, 10);
  auto g = addGroup({"/g/1", "/g/2", "/g/3"}, 10);
  list.getDiplayListAndReloadMainList();
  list.selectGroupRow(0);
  list.checkBoxActionFromTableRow(1);
  list.selectGroupRow(1);
  list.checkBoxActionFromTableRow(2);
  EXPECT_EQ(screen.box, CS::Mixed);

  list.checkBoxActionMain(CS::On);  // the box showed mixed
  // Copy 2 of g was selected before copies 0 and 1, yet it now comes after them: the group's part
  // of the selection is made anew in list order.
  EXPECT_EQ(selection(), (std::vector<duplicateFile*>{other->listAll[1].get(), g->listAll[0].get(),
                                                      g->listAll[1].get(), g->listAll[2].get()}));
  EXPECT_EQ(screen.box, CS::On);
  EXPECT_EQ(list.countSelected, 3);

  list.checkBoxActionMain(CS::Off);  // the box showed on
  EXPECT_EQ(selection(), copies(*other, {1}));
  EXPECT_EQ(screen.box, CS::Off);
  // Still 6, because the toolbar follows the whole selection and the other group has a copy in it.
  EXPECT_EQ(screen.toolbar, 6);

  list.checkBoxActionMain(CS::Mixed);  // the box showed off; mixed is set back to on
  EXPECT_EQ(selection(), (std::vector<duplicateFile*>{other->listAll[1].get(), g->listAll[0].get(),
                                                      g->listAll[1].get(), g->listAll[2].get()}));
  EXPECT_EQ(screen.box, CS::On);
  EXPECT_TRUE(screen.called("reloadGroupRow 1"));
}

// A row click toggles one copy, and the group box is worked out from the count: none gives off,
// some gives mixed, all three give on.
TEST_F(ResultListTest, CopyCheckBoxes) {
  auto g = addGroup({"/g/1", "/g/2", "/g/3"}, 10);
  list.getDiplayListAndReloadMainList();
  list.checkBoxActionFromTableRow(0);
  list.checkBoxActionFromTableRow(2);
  EXPECT_EQ(screen.box, CS::Mixed);
  EXPECT_EQ(screen.toolbar, 6);

  list.checkBoxActionFromTableRow(0);
  list.checkBoxActionFromTableRow(0);
  EXPECT_EQ(selection(), copies(*g, {2, 0})) << "clicked twice: selected again, now at the end";

  list.checkBoxActionFromTableRow(1);
  EXPECT_EQ(screen.box, CS::On) << "every copy chosen one by one";
  EXPECT_EQ(list.countSelected, 3);
  list.checkBoxActionFromTableRow(2);
  EXPECT_EQ(screen.box, CS::Mixed);
  list.checkBoxActionFromTableRow(0);
  list.checkBoxActionFromTableRow(1);
  EXPECT_EQ(screen.box, CS::Off);
  EXPECT_EQ(screen.toolbar, 5);

  // One row before the first and one past the last of three copies; both are ignored.
  for (int64_t bad : {int64_t(-1), int64_t(3)}) list.checkBoxActionFromTableRow(bad);
  EXPECT_TRUE(state.duplicateSelectedArray.empty());
}

// Segment 0 clears the current group, 1 keeps its newest copy and 2 its original. Each replaces
// the group's earlier choice, so the cases can follow one another without a reset, and repeating 0
// changes nothing.
TEST_F(ResultListTest, KeepSegmentsActOnTheCurrentGroupOnly) {
  auto other = addGroup({"/o/1", "/o/2"}, 10);
  auto g = addGroup({"/g/1", "/g/2", "/g/3"}, 10);
  list.getDiplayListAndReloadMainList();
  list.checkBoxActionFromTableRow(0);
  list.selectGroupRow(1);
  list.checkBoxActionFromTableRow(1);
  const struct {
    int64_t segment;
    std::vector<duplicateFile*> expected;
    CS box;
  } cases[] = {
      {1, {other->listAll[0].get(), g->listAll[0].get(), g->listAll[1].get()}, CS::Mixed},  // newest stays
      {2, {other->listAll[0].get(), g->listAll[1].get(), g->listAll[2].get()}, CS::Mixed},  // original stays
      {0, {other->listAll[0].get()}, CS::Off},
      {0, {other->listAll[0].get()}, CS::Off},
  };
  for (const auto& c : cases) {
    list.keepSegmentAction(c.segment);
    EXPECT_EQ(selection(), c.expected) << "segment " << c.segment;
    EXPECT_EQ(screen.box, c.box) << "segment " << c.segment;
    // Stays 6 even when the group is cleared, since the other group's copy is still selected.
    EXPECT_EQ(screen.toolbar, 6);
  }
}

// With no rows shown there is no group to act on, so the group and row actions must leave the
// hidden selection alone. Auto-select differs because it works on the whole list.
TEST_F(ResultListTest, SelectionRulesWithoutACurrentGroupDoNothing) {
  auto g = addGroup({"/t/a.txt", "/t/b.txt"}, 10);
  state.duplicateSelectedArray.push_back(g->listAll[0]);
  list.filterUsingTypeAction(kKindPhoto);
  ASSERT_TRUE(state.duplicateDisplayArray.empty());
  list.keepSegmentAction(2);
  list.checkBoxActionMain(CS::On);
  list.checkBoxActionFromTableRow(0);
  EXPECT_EQ(selection(), copies(*g, {0}));
  list.AutoSelectAction(true);
  EXPECT_TRUE(state.duplicateSelectedArray.empty()) << "auto-select still clears the hidden group";
  EXPECT_EQ(screen.toolbar, 5);
}

// Mixes the actions at random and checks after each step that no copy is selected twice, that
// toolbar state 6 goes with a non-empty selection, and that the stored count matches a fresh count
// of the current group.
TEST_F(ResultListTest, EachCopyAtMostOnceAfterAnySequence) {
  for (int i = 0; i < 6; ++i) {
    const std::string ext = i % 2 ? ".jpg" : ".txt";
    std::vector<std::string> paths;
    // Two, three or four copies for each group, so a row number drawn from 0 to 3 is sometimes
    // past the end.
    for (int k = 0; k < 2 + i % 3; ++k) paths.push_back("/r/" + std::to_string(i) + "/" + std::to_string(k) + ext);
    addGroup(paths, 10 * (i + 1));
  }
  list.getDiplayListAndReloadMainList();
  // A fixed seed gives the same sequence in each run, so the step number in a failure can be
  // reached again.
  std::mt19937 rng(7);
  for (int step = 0; step < 2000; ++step) {
    switch (rng() % 9) {
      case 0: list.AutoSelectAction(rng() % 2); break;
      case 1: list.deselectAll(); break;
      case 2: list.keepSegmentAction(rng() % 3); break;
      case 3: list.checkBoxActionMain(static_cast<CS>(rng() % 3)); break;
      case 4: case 5: list.checkBoxActionFromTableRow(rng() % 4); break;
      // Up to six rows are asked for even when a filter shows fewer, so rows that don't exist are
      // part of the test.
      case 6: list.selectGroupRow(rng() % 6); break;
      case 7: list.filterUsingTypeAction(std::vector<int64_t>{kKindAll, kKindText, kKindPhoto}[rng() % 3]); break;
      case 8: list.typesort = rng() % 5; list.getDiplayListAndReloadMainList(); break;
    }
    std::set<duplicateFile*> seen;
    for (auto* c : selection()) ASSERT_TRUE(seen.insert(c).second) << "step " << step;
    // Compared with 6 alone, because the toolbar value is still -1 until the first action sets it.
    ASSERT_EQ(screen.toolbar == 6, !state.duplicateSelectedArray.empty()) << "step " << step;
    // An empty display list has no current group, and then there is no count to compare.
    if (auto g = list.currentGroup()) {
      ASSERT_EQ(list.countSelected, list.selectedCountIn(*g)) << "step " << step;
    }
  }
}
