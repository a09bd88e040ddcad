/*
 * Checks the classic screens' model and the helpers around it: group records, selection rules,
 * kind, search and sort, figures, and finding photo libraries. The model tests add groups of paths
 * with birth years to a Fixture, show() them, call actions and compare the selected or displayed
 * entries in the shared ScanState. Questions and status texts go to a Recorder that answers from
 * its fields. The record tests mostly build groups directly, and the library tests use plain paths
 * or temporary directories.
 */
#include <gtest/gtest.h>

#include <map>

#include "classic/ClassicModel.h"
#include "classic/PhotoLibrary.h"
#include "platform/Paths.h"
#include "support/FakeFacts.h"
#include "support/TestEnv.h"

using namespace classic;
using platform::FileFacts;
using platform::ItemKind;

namespace {

// Dates given as years, for readable fixtures.
struct FakeFacts : testsupport::FakeFacts {
  // Takes the year before the kind, unlike the base function, and turns it into seconds since
  // 1970: 2017 gives 47 * 365.25 * 86400 = 1483207200.
  void add(const std::string& path, double year, ItemKind kind = ItemKind::Regular) {
    testsupport::FakeFacts::add(path, kind, (year - 1970) * 365.25 * 86400);
  }
};

// Plays the user: `answer` is the reply to the select-all question, `tick` its "don't show again"
// box. `asked` counts the questions, so a test can tell a silent change from a confirmed one.
struct Recorder : NullClassicObserver {
  bool answer = true;
  bool tick = false;
  int asked = 0;
  std::string status;
  bool askSelectAll(bool& dontShowAgain) override {
    ++asked;
    dontShowAgain = tick;
    return answer;
  }
  void setBottomStatus(const std::string& text) override { status = text; }
};

struct Fixture {
  FakeFacts fs;
  engine::ScanState state;
  platform::MemoryUserDefaults defaults;
  Recorder obs;
  ClassicModel model{state, defaults, obs};

  Group add(const std::vector<std::pair<std::string, double>>& entries, int64_t size = 100,
            ItemKind kind = ItemKind::Regular) {
    std::vector<std::string> paths;
    for (const auto& [p, year] : entries) {
      // A path already in `fs` keeps its kind and date, so a test can register a folder first and
      // then group it with a photo.
      if (!fs.items.count(p)) fs.add(p, year, kind);
      paths.push_back(p);
    }
    auto g = makeGroupRecord(paths, size, {}, fs);
    state.duplicateMainArray.push_back(g);
    // The totals are kept by hand here. Wasted space takes in the original too: three copies of
    // 1000 bytes add 3000.
    state.counters.totalDuplicateCount += paths.size();
    state.counters.wastedSpaceDuplicates += static_cast<uint64_t>(size) * paths.size();
    return g;
  }
  std::vector<std::string> selectedNames() const {
    std::vector<std::string> out;
    for (const auto& e : state.duplicateSelectedArray) out.push_back(e->urlFile);
    std::sort(out.begin(), out.end());
    return out;
  }
  // Call it after the last add(): it copies the group list as it is at that moment, then prepares
  // the kinds and the filter from there.
  void show() {
    state.duplicateDisplayArray = state.duplicateMainArray;
    model.buildTypeList();
    model.makeListOfTypes();
    model.FilterItemList();
  }
};

}  // namespace

TEST(ClassicRecords, EntriesOldestFirstWithKindAndGroupSize) {
  Fixture f;
  // Listed out of order: the birth years decide, so a.jpg (2017) comes first and is the original.
  auto g = f.add({{"/p/c.jpg", 2019}, {"/p/a.jpg", 2017}, {"/p/b.jpg", 2018}}, 4096);
  ASSERT_EQ(SameFileList(*g).size(), 3u);
  EXPECT_EQ(url(*SameFileList(*g)[0]), "/p/a.jpg");
  EXPECT_EQ(url(*SameFileList(*g)[2]), "/p/c.jpg");
  EXPECT_EQ(url(*original(*g)), "/p/a.jpg");
  for (const auto& e : SameFileList(*g)) {
    EXPECT_EQ(FileSize(*e), 4096);
    EXPECT_EQ(type(*e), "Photo");
  }
  EXPECT_EQ(g->type, engine::kKindPhoto) << "the group keeps the engine's kind code";

  f.fs.add("/k/Tool.app", 2001, ItemKind::Package);
  f.fs.add("/k/z.zip", 2001);
  f.fs.add("/k/link", 2001, ItemKind::Other);
  EXPECT_EQ(kindNameFor("/k/Tool.app", f.fs), "Other");
  EXPECT_EQ(kindNameFor("/k/z.zip", f.fs), "Other") << "archives have no kind of their own";
  // An item that is neither file, folder nor package gets no kind name, while packages and
  // archives fall under Other.
  EXPECT_FALSE(kindNameFor("/k/link", f.fs));
}

// The records of a scan take the kinds and birth times the scan read: a
// source that knows nothing changes none of them.
TEST(ClassicRecords, ScannedCopiesNeedNoLookUp) {
  testsupport::FakeFacts nothing;
  engine::FileIdentity file, folder;
  file.kind = ItemKind::Regular;
  folder.kind = ItemKind::Folder;
  for (auto* id : {&file, &folder}) {
    id->known = true;
    id->modifiedNanos = 1'500'000'000'000'000'000;
  }
  // Identities and birth times run parallel to the paths. old.jpg has the lower birth time, 2017
  // against 2019, and so becomes the original although listed second.
  auto g = makeGroupRecord({"/p/new.jpg", "/p/old.jpg"}, 4096, std::vector<engine::FileIdentity>{file, file},
                           std::vector<std::optional<double>>{2019.0, 2017.0}, nothing);
  ASSERT_EQ(SameFileList(*g).size(), 2u);
  EXPECT_EQ(url(*original(*g)), "/p/old.jpg");
  for (const auto& e : SameFileList(*g)) {
    EXPECT_TRUE(e->createdKnown);
    EXPECT_EQ(type(*e), "Photo");
    EXPECT_EQ(FileSize(*e), 4096);
  }
  auto folders = makeGroupRecord({"/p/A", "/p/B"}, 8192, std::vector<engine::FileIdentity>{folder, folder},
                                 std::vector<std::optional<double>>{1.0, 2.0}, nothing);
  EXPECT_EQ(type(*SameFileList(*folders)[0]), "Folder");
}

// Groups reach the classic screens from results files and removal too, built
// by the engine alone, and copies outlive their groups in removal outcomes.
TEST(ClassicRecords, EveryCopyCarriesItsOwnKindAndSize) {
  FakeFacts fs;
  fs.add("/m/a.jpg", 2001);
  fs.add("/m/a.txt", 2002);
  auto g = engine::duplicates::initWithURL({"/m/a.txt", "/m/a.jpg"}, 77, fs);
  ASSERT_EQ(SameFileList(*g).size(), 2u);
  // Read again after g.reset() has dropped the group, so kind and size have to live in the copy
  // and not be fetched through its group.
  const Entry kept = SameFileList(*g)[1];
  EXPECT_EQ(type(*SameFileList(*g)[0]), "Photo");
  EXPECT_EQ(type(*kept), "Text");
  g.reset();
  EXPECT_EQ(FileSize(*kept), 77);

  const auto loose = engine::duplicateFile::initWithURL("/m/loose.jpg", 1.0);
  EXPECT_EQ(FileSize(*loose), 0);
  EXPECT_FALSE(type(*loose)) << "a copy no group built has no kind";
}

TEST(ClassicModel, WholeListRules) {
  struct Case {
    const char* name;
    void (ClassicModel::*rule)();
    std::vector<std::string> selected;
  };
  // The years are a 2017, b 2018, c 2019 in one group and d 2016, e 2020 in the other. Keeping the
  // newest spares c and e, keeping the oldest a and d.
  const Case cases[] = {
      {"keep newest", &ClassicModel::keepNewestAction, {"/r/a.txt", "/r/b.txt", "/r/d.txt"}},
      {"keep oldest", &ClassicModel::keepOldestAction, {"/r/b.txt", "/r/c.txt", "/r/e.txt"}},
      {"keep none", &ClassicModel::keepNoneAction, {"/r/a.txt", "/r/b.txt", "/r/c.txt", "/r/d.txt", "/r/e.txt"}},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.add({{"/r/a.txt", 2017}, {"/r/b.txt", 2018}, {"/r/c.txt", 2019}});
    f.add({{"/r/d.txt", 2016}, {"/r/e.txt", 2020}});
    f.show();
    (f.model.*c.rule)();
    (f.model.*c.rule)();  // applying a rule twice changes nothing
    EXPECT_EQ(f.selectedNames(), c.selected) << c.name;
    EXPECT_EQ(f.state.duplicateSelectedArray.size(), c.selected.size()) << c.name << ": each entry once";
  }
  Fixture f;
  f.add({{"/r/a.txt", 2017}, {"/r/b.txt", 2018}});
  f.show();
  f.obs.answer = false;
  f.model.keepNoneAction();
  EXPECT_TRUE(f.state.duplicateSelectedArray.empty()) << "declining the warning selects nothing";
  f.model.keepNewestAction();
  f.model.DeselectAllFromDuplicateList();
  EXPECT_TRUE(f.state.duplicateSelectedArray.empty());
}

// Rows count within the current group. The return value is the state the check box must take, so a
// declined click and a removing click both give false.
TEST(ClassicModel, SelectAllWarningOnTheLastEntryOfAGroup) {
  Fixture f;
  f.add({{"/w/a.txt", 2017}, {"/w/b.txt", 2018}, {"/w/c.txt", 2019}});
  f.show();
  EXPECT_TRUE(f.model.addInSelectedDuplicateList(0));
  EXPECT_TRUE(f.model.addInSelectedDuplicateList(1));
  EXPECT_EQ(f.obs.asked, 0);

  f.obs.answer = false;
  EXPECT_FALSE(f.model.addInSelectedDuplicateList(2)) << "Cancel sets the box back to off";
  EXPECT_EQ(f.obs.asked, 1);
  EXPECT_EQ(f.state.duplicateSelectedArray.size(), 2u);

  f.obs.answer = true;
  // Accepting with the box ticked stores showAgain, whose presence silences later questions.
  f.obs.tick = true;
  EXPECT_TRUE(f.model.addInSelectedDuplicateList(2));
  EXPECT_EQ(f.state.duplicateSelectedArray.size(), 3u);
  EXPECT_EQ(f.defaults.text("showAgain"), "yes");

  EXPECT_FALSE(f.model.addInSelectedDuplicateList(2)) << "a second click takes it out";
  EXPECT_TRUE(f.model.addInSelectedDuplicateList(2));
  EXPECT_EQ(f.obs.asked, 2) << "with showAgain present the entry is added silently";
}

// A segment replaces the group's earlier selection: 2 keeps the newest, 3 the oldest, 1 selects
// every copy and 0 none. Going from 2 to 3 therefore drops a and brings in c.
TEST(ClassicModel, PerGroupSegments) {
  Fixture f;
  f.add({{"/s/a.txt", 2017}, {"/s/b.txt", 2018}, {"/s/c.txt", 2019}});
  f.show();
  f.model.SegmentKeepAction(2);
  EXPECT_EQ(f.selectedNames(), (std::vector<std::string>{"/s/a.txt", "/s/b.txt"}));
  f.model.SegmentKeepAction(3);
  EXPECT_EQ(f.selectedNames(), (std::vector<std::string>{"/s/b.txt", "/s/c.txt"}));
  f.model.SegmentKeepAction(1);
  EXPECT_EQ(f.state.duplicateSelectedArray.size(), 3u);
  EXPECT_EQ(f.obs.asked, 1);
  f.model.SegmentKeepAction(1);
  EXPECT_EQ(f.obs.asked, 1) << "all selected already: nothing at all";
  f.model.SegmentKeepAction(0);
  EXPECT_TRUE(f.state.duplicateSelectedArray.empty());
}

TEST(ClassicModel, TypeListOrderAndKindFilter) {
  Fixture f;
  f.add({{"/t/x.bin", 2010}, {"/t/y.bin", 2011}});                           // Other
  f.add({{"/t/p1.jpg", 2010}, {"/t/p2.jpg", 2011}});                         // Photo
  f.add({{"/t/dirA", 2000}, {"/t/dirB", 2001}}, 100, ItemKind::Folder);      // Folder
  // Registered before add(), which would otherwise make both entries regular files. 2000 is older
  // than 2005, so the folder is the original.
  f.fs.add("/t/mix-dir", 2000, ItemKind::Folder);
  f.add({{"/t/mix-dir", 2000}, {"/t/Mixed.JPG", 2005}});                     // Folder original, a photo inside
  f.state.duplicateDisplayArray = f.state.duplicateMainArray;
  f.model.buildTypeList();
  // Kinds first stand in the order the groups bring them. makeListOfTypes rearranges them, and the
  // row numbers below refer to the rearranged list.
  EXPECT_EQ(f.model.filterSegmentItem, (std::vector<std::string>{"All", "Other", "Photo", "Folder"}));
  f.model.makeListOfTypes();
  EXPECT_EQ(f.model.filterSegmentItem, (std::vector<std::string>{"All", "Folder", "Photo", "Other"}));

  f.model.selectTypeRow(2);  // Photo
  ASSERT_EQ(f.state.duplicateDisplayArray.size(), 2u)
      << "a group shows under every kind one of its entries has";
  // Case is ignored and the original need not match: Mixed.JPG has the text, mix-dir does not.
  f.model.FilterItemListFromSearchField("MIXED");
  ASSERT_EQ(f.state.duplicateDisplayArray.size(), 1u);
  EXPECT_EQ(f.state.duplicateDisplayArray[0]->original, "/t/mix-dir");
  f.model.selectTypeRow(0);
  EXPECT_EQ(f.state.duplicateDisplayArray.size(), 1u) << "the search text stays while the kind changes";
  f.model.FilterItemListFromSearchField("");
  EXPECT_EQ(f.state.duplicateDisplayArray.size(), 4u);
}

TEST(ClassicModel, SortKeysAndOrder) {
  Fixture f;
  f.add({{"/o/beta.txt", 2001}, {"/o/beta2.txt", 2002}, {"/o/beta3.txt", 2003}}, 10);
  f.add({{"/o/Alpha.txt", 2001}, {"/o/alpha2.txt", 2002}}, 50);
  f.add({{"/o/gamma.txt", 2001}, {"/o/gamma2.txt", 2002}}, 20);
  f.show();
  auto originals = [&] {
    std::vector<std::string> out;
    for (const auto& g : f.state.duplicateDisplayArray) out.push_back(platform::lastPathComponent(g->original));
    return out;
  };
  f.model.SortItemList(1);  // Original Filename, case-insensitive
  EXPECT_EQ(originals(), (std::vector<std::string>{"Alpha.txt", "beta.txt", "gamma.txt"}));
  // 7 and 8 change the direction and leave the key alone, while a new key keeps the direction.
  f.model.SortItemList(8);  // descending: the last key, reversed
  EXPECT_EQ(originals(), (std::vector<std::string>{"gamma.txt", "beta.txt", "Alpha.txt"}));
  // The totals are 2 * 50 = 100, 2 * 20 = 40 and 3 * 10 = 30, largest first.
  f.model.SortItemList(4);  // Wasted Size, still descending
  EXPECT_EQ(originals(), (std::vector<std::string>{"Alpha.txt", "gamma.txt", "beta.txt"}));
  f.model.SortItemList(7);
  f.model.SortItemList(2);  // Duplicate Count ascending
  // Alpha and gamma tie at two copies, so the check covers just beta, which has three.
  EXPECT_EQ(originals().back(), "beta.txt");
  EXPECT_EQ(f.model.typeSort, "Duplicate Count");
}

TEST(ClassicModel, SetAsOriginalSwapsTheSelection) {
  Fixture f;
  auto g = f.add({{"/g/a.txt", 2017}, {"/g/b.txt", 2018}, {"/g/c.txt", 2019}});
  f.show();
  // Selecting b first matters: a selected copy that becomes the original leaves the selection, and
  // the former original takes its place.
  f.model.addInSelectedDuplicateList(1);  // b
  f.model.selRowRightClick = 1;
  f.model.SetAsOriginal();
  EXPECT_EQ(g->original, "/g/b.txt");
  EXPECT_EQ(url(*SameFileList(*g)[0]), "/g/a.txt") << "the order of the entries is unchanged";
  EXPECT_EQ(f.selectedNames(), (std::vector<std::string>{"/g/a.txt"})) << "the former reference copy is selected";
  f.model.selRowRightClick = 2;
  f.model.SetAsOriginal();
  EXPECT_EQ(g->original, "/g/c.txt");
  EXPECT_EQ(f.selectedNames(), (std::vector<std::string>{"/g/a.txt"})) << "an unselected pick leaves the selection";
}

TEST(ClassicModel, StatusLineAndBadges) {
  // The arguments are selected and total copies, then selected and total bytes. With a selection
  // the noun follows the selected count; without one the totals are shown. Units are decimal: 4096
  // bytes read as 4.1 KB.
  EXPECT_EQ(classicStatusText(3, 40, 1500000, 0), "3 of 40 Duplicates (1.5 MB) selected");
  EXPECT_EQ(classicStatusText(1, 40, 2000, 0), "1 of 40 Duplicate (2 KB) selected");
  EXPECT_EQ(classicStatusText(0, 1, 0, 4096), "1 Duplicate (4.1 KB)");
  EXPECT_EQ(classicStatusText(0, 6, 0, 0), "6 Duplicates (Zero KB)");

  Fixture f;
  auto g = f.add({{"/b/a.jpg", 2017}, {"/b/b.jpg", 2018}, {"/b/c.jpg", 2019}}, 1000);
  f.add({{"/b/x.txt", 2017}, {"/b/y.txt", 2018}}, 500);
  f.show();
  EXPECT_EQ(f.model.groupFigures(*g).countText, "3");
  EXPECT_EQ(f.model.groupFigures(*g).sizeText, "Size: 3 KB");
  f.model.ReloadRow = 0;
  ASSERT_EQ(f.model.currentGroup(), g);
  f.model.addInSelectedDuplicateList(0);
  f.model.addInSelectedDuplicateList(1);
  EXPECT_EQ(f.model.groupFigures(*g).countText, "2 of 3");
  EXPECT_EQ(f.obs.status, "2 of 5 Duplicates (2 KB) selected");

  ASSERT_EQ(f.model.filterSegmentItem, (std::vector<std::string>{"All", "Photo", "Text"}));
  // Rows follow filterSegmentItem: 0 is All with 3 + 2 copies, 1 is Photo with 2 of 3 KB selected,
  // 2 is Text with 2 * 500 bytes. With nothing selected the count stands alone.
  EXPECT_EQ(f.model.typeRowFigures(0).countText, "2 of 5");
  EXPECT_EQ(f.model.typeRowFigures(1).sizeText, "2 KB of 3 KB selected");
  EXPECT_EQ(f.model.typeRowFigures(2).countText, "2");
  EXPECT_EQ(f.model.typeRowFigures(2).sizeText, "0 B of 1 KB selected");
}

TEST(PhotoLibrary, PanelTestAndAlertTexts) {
  const auto folders = iPhotoFolderpath("/home/u/Pictures");
  EXPECT_EQ(folders[1], "/home/u");
  EXPECT_EQ(folders[2], "/home");
  const std::vector<std::string> libraries{"/home/u/.local/share/shotwell"};
  // The listed parents pass only as exact paths, so Documents is refused although it lies in
  // /home/u. "Pictures Old" shares the text but not the folder. A library passes with its
  // contents, its parent does not.
  const std::pair<const char*, bool> cases[] = {
      {"/home/u/Pictures", true},          {"/home/u", true},
      {"/home", true},                     {"/", false},
      {"/home/u/Documents", false},        {"/home/u/Pictures/2024/Trip", true},
      {"/home/u/Pictures Old", false},     {"/home/u/.local/share/shotwell", true},
      {"/home/u/.local/share/shotwell/data", true}, {"/home/u/.local/share", false},
  };
  for (const auto& [path, ok] : cases) EXPECT_EQ(iPhotoPanelAccepts(path, folders, libraries), ok) << path;

  auto back = chageAlertText(kIPhotoLibraryItem);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->message, "Select Pictures Folder");
  EXPECT_EQ(chageAlertText(kNewPhotoAppLibraryItem)->message, "Select a Photo Manager Library");
  EXPECT_FALSE(chageAlertText("Something else"));
}

TEST(PhotoLibrary, FindsShotwellAndDigikamLibraries) {
  testsupport::TempDir dir;
  const std::string data = dir / "data", config = dir / "config";
  testsupport::makeDirs(data + "/shotwell");
  testsupport::makeDirs(dir / "Photos/digikam");
  // The trailing slash must be gone from the result. The Thumbnails key begins with the same words
  // but must not be taken for the database.
  testsupport::writeFile(config + "/digikamrc", "[Database Settings]\nDatabase Name=" + (dir / "Photos/digikam") +
                                                    "/\nDatabase Name Thumbnails=/elsewhere\nAlbum Path=/not/there\n");
  // Copied into strings, since setenv may change what getenv pointed to. Both variables are put
  // back right after the call, so later tests see the old directories.
  const std::string oldData = std::getenv("XDG_DATA_HOME"), oldConfig = std::getenv("XDG_CONFIG_HOME");
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  const auto found = photoManagerLibraries();
  setenv("XDG_DATA_HOME", oldData.c_str(), 1);
  setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
  EXPECT_EQ(found, (std::vector<std::string>{data + "/shotwell", dir / "Photos/digikam"}));
}

TEST(PhotoLibrary, RememberedLibraryNeedsToBeReadable) {
  testsupport::TempDir dir;
  platform::MemoryUserDefaults d;
  EXPECT_FALSE(makeBookMarkURLAccessible(d)) << "first use: no bookmark";
  const std::string lib = dir / "iPhoto Library.photolibrary";
  testsupport::makeDirs(lib);
  // Storing the path does not make it usable: the library is looked up on each call, so the same
  // bookmark gives the path now and nothing after removeTree.
  storeIPhotoBookmark(d, lib);
  EXPECT_EQ(makeBookMarkURLAccessible(d), lib);
  testsupport::removeTree(lib);
  EXPECT_FALSE(makeBookMarkURLAccessible(d)) << "a library that is gone opens the panel again";
  EXPECT_EQ(d.bytes("iPhotoURL"), lib) << "the bookmark is replaced, never removed";
}
