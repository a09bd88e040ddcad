// The scan run on small temporary trees: walk, keys, counting and grouping.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "ScanFixture.h"
#include "engine/ContentKeys.h"
#include "engine/ScanErrors.h"

using namespace enginetest;
using testsupport::makeDirs;
using testsupport::writeFile;

namespace {
// Runs the scan engine on small trees built in a temporary directory and checks the groups,
// counters, host calls and log lines it leaves behind. In the ScanFixture tests, preferences, the
// minimum size and files are set up first, then scan() runs to its end, and only then are results
// read. Expected groups use paths relative to the fixture's directory, while scan() takes full
// ones built with f / "...". The tests on refusing a second start and on stopping during the walk
// call StartScan directly and must call waitForScan before reading results.
std::string bytes(size_t n, char c) { return std::string(n, c); }
}  // namespace

// The total counts folders as well as files: five files, S and the listed root R make 7. The
// contents all differ, so no group forms and the last host call reports none.
TEST(ScanRun, FolderTreeCountsSevenForThreeFilesAndASubFolderOfTwo) {
  ScanFixture f;
  f.files({{"R/a", "1"}, {"R/b", "2"}, {"R/c", "3"}, {"R/S/d", "4"}, {"R/S/e", "5"}});
  f.scan({f / "R"});
  EXPECT_EQ(f.total(), 7);
  EXPECT_TRUE(f.groups().empty());
  EXPECT_EQ(f.host.calls().back(), "didFinish none");
}

// Folders match by the contents below them, not by names: x pairs with renamed-x and sub with
// other. Once A and B form a group, the three file pairs and the sub/other pair inside them are
// not reported as groups of their own.
TEST(ScanRun, DuplicatedFoldersHideTheirContents) {
  ScanFixture f;
  f.files({{"top/A/x", "one"}, {"top/A/y", "two"}, {"top/A/sub/z", "three"}, {"top/B/renamed-x", "one"},
           {"top/B/renamed-y", "two"}, {"top/B/other/w", "three"}});
  f.scan({f / "top"});
  EXPECT_EQ(f.groups(), (std::vector<PathSet>{{"top/A", "top/B"}}));
  EXPECT_EQ(f.state.duplicateMainArray[0]->type, engine::kKindFolder);
  EXPECT_EQ(f.total(), 11);  // 6 files, 4 sub-folders, the root
  EXPECT_EQ(f.state.counters.totalDuplicateCount.load(), 2u);
  // Wasted space takes in both copies, not just the surplus one, so it is twice the allocated size
  // of top/A.
  EXPECT_EQ(f.state.counters.wastedSpaceDuplicates.load(), 2u * engine::allocatedSizeOf(f / "top/A"));
}

TEST(ScanRun, ThreeEqualFilesFormOneGroupAndCountTheirSpace) {
  ScanFixture f;
  // The minimum is held against allocated size, not length: the four bytes of "same" take one
  // 4096-byte block, which just meets it.
  f.setNub(4096);
  for (const char* n : {"a", "b", "c"}) writeFile(f / (std::string("R/") + n), "same");
  writeFile(f / "R/d", "different");
  f.scan({f / "R"});
  EXPECT_EQ(f.groups(), (std::vector<PathSet>{{"R/a", "R/b", "R/c"}}));
  EXPECT_EQ(f.state.counters.totalDuplicateCount.load(), 3u);
  // All three copies are counted, including the one a user would keep, hence 3 * 4096 = 12288 and
  // not 8192.
  EXPECT_EQ(f.state.counters.wastedSpaceDuplicates.load(), 3u * 4096u);
  EXPECT_EQ(f.state.duplicateMainArray[0]->sizeFile, 4096);
}

TEST(ScanRun, IdenticalFoldersBelowTheMinimumFormNothing) {
  ScanFixture f;
  // Each folder holds two one-block files, 8192 bytes, which is under the minimum of 12288. The
  // single files are smaller still, so neither the folders nor their files may form a group.
  f.setNub(3 * 4096);
  f.files({{"R/A/x", "same"}, {"R/A/y", "also"}, {"R/B/x", "same"}, {"R/B/y", "also"}});
  f.scan({f / "R"});
  EXPECT_TRUE(f.groups().empty());
}

// Unlike a pair found only inside duplicated folders, the "x" files have a third copy, R/f,
// outside them. That group is therefore reported with all three paths beside the folder group,
// while h and h2, whose only copies lie inside A and B, stay hidden.
TEST(ScanRun, AShallowerFileTakesTheEqualFilesInsideDuplicatedFolders) {
  ScanFixture f;
  f.files({{"R/f", "x"}, {"R/sub/A/g", "x"}, {"R/sub/A/h", "y"}, {"R/sub/B/g2", "x"}, {"R/sub/B/h2", "y"}});
  f.scan({f / "R"});
  EXPECT_EQ(f.groups(), (std::vector<PathSet>{{"R/f", "R/sub/A/g", "R/sub/B/g2"}, {"R/sub/A", "R/sub/B"}}));
}

TEST(ScanRun, HiddenItemsShapeTheFolderKeyButEnterTheTableOnlyWhenKept) {
  for (const std::string hdn : {"y", "n"}) {
    SCOPED_TRACE("checkHdn " + hdn);
    ScanFixture f;
    f.pref("checkHdn", hdn);
    // A dot-file is never listed: X and Y are equal.
    f.files({{"R/X/f", "content"}, {"R/X/.DS_Store", "noise"}, {"R/Y/f", "content"}});
    // k is hidden through .hidden; it still shapes H's key, so H differs from J.
    f.files({{"R/H/.hidden", "k\n"}, {"R/H/k", "zz"}, {"R/H/m", "mm"}, {"R/J/k", "zz"}});
    f.scan({f / "R"});
    std::set<PathSet> want{{"R/X", "R/Y"}};
    // With "y" both k files are in the table and pair up. With "n" H/k is kept out, which leaves
    // J/k without a partner. X and Y match either way.
    if (hdn == "y") want.insert({"R/H/k", "R/J/k"});
    EXPECT_EQ(f.groupSet(), want);
  }
}

// The t files are equal, and so are the folders as wholes, yet an ignored file keeps its folder
// from being matched. With A and B out of the way nothing hides the two f files, so they surface
// as a group.
TEST(ScanRun, AnIgnoredExtensionKeepsItsFolderOutButNotItsSiblings) {
  ScanFixture f;
  f.files({{"R/A/f", "x"}, {"R/A/t.TMP", "q"}, {"R/B/f", "x"}, {"R/B/t.tmp", "q"}});
  f.scan({f / "R"});
  EXPECT_EQ(f.groups(), (std::vector<PathSet>{{"R/A/f", "R/B/f"}}));
  // R, A, B and four files make 7, the two ignored ones included.
  EXPECT_EQ(f.total(), 7);  // ignored files still count
}

// The two Tool.app packages hold different data of equal length, "xx" and "zz". That separates
// comparing by size, where A and B become equal, from the other setting, where the packages keep A
// and B apart and only the f files pair.
TEST(ScanRun, PackagesInsideFoldersFollowCheckPKG) {
  struct Case {
    const char* pkg;
    std::set<PathSet> groups;
    int64_t total;
  };
  // The sums are read term by term: 1 for R, 2 for A and B, 2 for the f files and, with "y" only,
  // the two items inside each of the two packages. That gives 9 and 5.
  const Case cases[] = {
      // Sizes compared, and every item inside a package counts.
      {"y", {{"R/A", "R/B"}}, 1 + 2 + 2 + 2 * 2},
      // A path key matches nothing: the folders stay apart, the package is not counted.
      {"n", {{"R/A/f", "R/B/f"}}, 1 + 2 + 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("checkPKG ") + c.pkg);
    ScanFixture f;
    f.pref("checkPKG", c.pkg);
    f.files({{"R/A/Tool.app/Contents/bin", "xx"}, {"R/A/f", "y"}, {"R/B/Tool.app/Contents/bin", "zz"}, {"R/B/f", "y"}});
    f.scan({f / "R"});
    EXPECT_EQ(f.groupSet(), c.groups);
    EXPECT_EQ(f.total(), c.total);
  }
}

TEST(ScanRun, ListedItemsByTheirKind) {
  struct Case {
    const char* what;
    // Builds the case's tree in the fixture and returns the paths to list. It may also change
    // defaults, so it has to run before the scan starts.
    std::function<std::vector<std::string>(ScanFixture&)> setup;
    int64_t nub;
    int64_t total;
    std::set<PathSet> groups;
  };
  const Case cases[] = {
      {"hidden files are neither compared nor counted",
       [](ScanFixture& f) {
         writeFile(f / ".a", "same");
         writeFile(f / "b/.a", "same");
         return std::vector<std::string>{f / ".a", f / "b/.a"};
       },
       0, 0, {}},
      {"files below nub are skipped, files of exactly nub compared",
       [](ScanFixture& f) {
         // The empty files take no block and fall below 4096, so they are neither grouped nor
         // counted, though they equal each other. The one-byte files take exactly one block and
         // pass, which gives the total of 2.
         f.files({{"s1", ""}, {"s2", ""}, {"n1", "x"}, {"n2", "x"}});
         return std::vector<std::string>{f / "s1", f / "s2", f / "n1", f / "n2"};
       },
       4096, 2, {{"n1", "n2"}}},
      {"symbolic links are skipped",
       [](ScanFixture& f) {
         // Only the links are listed, not their target. If they were followed, l1 and l2 would
         // show up as a pair.
         writeFile(f / "t", "x");
         symlink((f / "t").c_str(), (f / "l1").c_str());
         symlink((f / "t").c_str(), (f / "l2").c_str());
         return std::vector<std::string>{f / "l1", f / "l2"};
       },
       0, 0, {}},
      {"items in ignored folders count but are not compared",
       [](ScanFixture& f) {
         writeFile(f / "ign/a", "x");
         writeFile(f / "ign/deep/b", "x");
         f.defaults.setTexts("ignoreFolderList", {f / "ign"});
         // Each listed item counts once, 3 in all. The ignored folder is not walked: its contents
         // would otherwise add three more.
         return std::vector<std::string>{f / "ign/a", f / "ign/deep/b", f / "ign"};
       },
       0, 3, {}},
      {"packages of equal data totals and extensions match whatever their contents",
       [](ScanFixture& f) {
         // All three hold two bytes, so the data total alone would join them. The extension is
         // part of the key and keeps Z.bundle out, although its content equals that of X.app.
         f.files({{"X.app/a", "12"}, {"Y.app/b/c", "34"}, {"Z.bundle/a", "12"}});
         return std::vector<std::string>{f / "X.app", f / "Y.app", f / "Z.bundle"};
       },
       0, 3, {{"X.app", "Y.app"}}},
      {"framework folders by data total, never with a plain folder",
       [](ScanFixture& f) {
         // A.framework and plain have the same content but are keyed in different ways, so they
         // cannot meet. Each framework counts as one item, while plain is walked and counts itself
         // and x.
         f.files({{"A.framework/x", "ab"}, {"B.framework/y", "cd"}, {"plain/x", "ab"}});
         return std::vector<std::string>{f / "A.framework", f / "B.framework", f / "plain"};
       },
       0, 1 + 1 + 2, {{"A.framework", "B.framework"}}},
      {"a hidden listed folder is one unit by its allocated total",
       [](ScanFixture& f) {
         writeFile(f / "p/.store/x", "ab");
         // The data sits one level deeper than in p/.store, yet the two match, since only the
         // total is compared. Each store counts as one item whatever it holds.
         writeFile(f / "q/.store/y/z", "cd");
         return std::vector<std::string>{f / "p/.store", f / "q/.store"};
       },
       0, 2, {{"p/.store", "q/.store"}}},
      {"relative and untidy paths are made absolute and normal",
       [](ScanFixture& f) {
         writeFile(f / "d/a", "x");
         writeFile(f / "d/b", "x");
         return std::vector<std::string>{f / "d/./a", f / "d/../d/b/"};
       },
       0, 2, {{"d/a", "d/b"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture for each case keeps files, defaults and counters of one case from reaching the
    // next.
    ScanFixture f;
    f.setNub(c.nub);
    f.scan(c.setup(f));
    EXPECT_EQ(f.total(), c.total);
    EXPECT_EQ(f.groupSet(), c.groups);
  }
}

// Without the walk into sub-folders, A and B match although their files differ: each holds two
// one-byte files. The total is the six listed items less the hidden file, and nothing inside A, B
// or C.app adds to it.
TEST(ScanRun, FlatVariantComparesListedItemsOnly) {
  ScanFixture f;
  f.pref("checkSubDir", "n");
  f.files({{"A/x", "1"}, {"A/y", "1"}, {"B/z", "2"}, {"B/w", "3"}, {"C.app/q", "4"}});
  writeFile(f / "f1.tmp", "same");  // no extension list here
  writeFile(f / "f2.tmp", "same");
  writeFile(f / ".hidden-file", "same");
  f.scan({f / "A", f / "B", f / "C.app", f / "f1.tmp", f / "f2.tmp", f / ".hidden-file"});
  EXPECT_EQ(f.groupSet(), (std::set<PathSet>{{"A", "B"}, {"f1.tmp", "f2.tmp"}}));
  EXPECT_EQ(f.total(), 5);
}

// The total tells the variants apart: the deep one counts A and x, which makes 2, while the flat
// one would count A alone. Empty, upper-case and longer values must all give 2.
TEST(ScanRun, AnyCheckSubDirButExactlyNRunsTheDeepVariant) {
  for (const std::string v : {"", "N", "no", "y"}) {
    SCOPED_TRACE("checkSubDir '" + v + "'");
    ScanFixture f;
    f.pref("checkSubDir", v);
    writeFile(f / "A/x", "1");
    f.scan({f / "A"});
    EXPECT_EQ(f.total(), 2);
  }
}

// ---------------------------------------------------------------------------
// Mends

TEST(ScanMends, KeysOfDifferentFormsNeverMatch) {
  ScanFixture f;
  // The 7-byte text 2048app and a 2,048-byte app package have one digest.
  writeFile(f / "file", "2048app");
  writeFile(f / "X.app/data", bytes(2048, 'a'));
  // Proves the premise before the scan: the digest of the file's text really equals the package's
  // size key. Without this collision the test would pass even if the table ignored the form of a
  // key.
  ASSERT_EQ(engine::md5("2048app"), engine::sizeKey(2048, "app"));
  f.scan({f / "file", f / "X.app"});
  EXPECT_TRUE(f.groups().empty());
}

TEST(ScanMends, UnreadableFilesAndFoldersMatchNothing) {
  ScanFixture f;
  f.files({{"R/A/secret", "same"}, {"R/B/secret", "same"}, {"R/locked/inside", "x"}});
  // An unreadable folder taken for one with no contents would match this empty one.
  makeDirs(f / "R/empty");
  writeFile(f / "R/P1.app/sub/x", "ab");
  writeFile(f / "R/P2.app/sub/x", "ab");
  chmod((f / "R/A/secret").c_str(), 0);
  chmod((f / "R/B/secret").c_str(), 0);
  chmod((f / "R/locked").c_str(), 0);
  writeFile(f / "R/unsearchable/inside", "x");
  // Read permission without search permission lets the folder's names be listed but not the items
  // behind them be examined. The inside file must be written before the mode changes.
  chmod((f / "R/unsearchable").c_str(), 0444);
  // Both packages lose the part that holds their data. Sums taken from what can still be read
  // would be equal and would pair them wrongly.
  chmod((f / "R/P1.app/sub").c_str(), 0);
  chmod((f / "R/P2.app/sub").c_str(), 0);
  // A privileged process can pass over mode bits, so the scan has to run inside this call for the
  // chmod lines to matter. The verdict comes back as a number, with 0 for success, and is checked
  // outside.
  const int status = testsupport::runWithoutFileCapabilities([&] {
    f.scan({f / "R", f / "R/P1.app", f / "R/P2.app"});
    // No NOHash pair, no folder of them, no unreadable or unsearchable folder
    // beside the empty one, no partial package sums.
    return f.groups().empty() ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

namespace {
// The log lines that tell of an item the scan could not use.
std::vector<std::string> failureLines(const LogCapture& log) {
  std::vector<std::string> out;
  for (const auto& line : log.lines())
    if (line.find(": could not be ") != std::string::npos || line.find(": changed while") != std::string::npos)
      out.push_back(line);
  // Sorted so that a comparison does not depend on the order in which the scan met the items;
  // expected lists must be in the same byte order.
  std::sort(out.begin(), out.end());
  return out;
}
}  // namespace

// Each item the scan cannot use is one line, its path and why, and is left
// out; a listed item that is not there is no failure.
TEST(ScanMends, UnreadableItemsAreLoggedOnceAndLeftOut) {
  ScanFixture f;
  writeFile(f / "R/a", "same");
  writeFile(f / "R/b", "same");
  writeFile(f / "R/secret", "same");
  writeFile(f / "R/locked/inside", "x");
  writeFile(f / "R/unsearchable/inside", "x");
  writeFile(f / "P.app/sub/x", "x");
  chmod((f / "R/secret").c_str(), 0);
  chmod((f / "R/locked").c_str(), 0);
  chmod((f / "R/unsearchable").c_str(), 0444);
  chmod((f / "P.app/sub").c_str(), 0);
  const int status = testsupport::runWithoutFileCapabilities([&] {
    // The listed path "gone" does not exist and must add no line, so four lines are expected for
    // the four items that could not be used.
    f.scan({f / "R", f / "gone", f / "P.app"});
    std::vector<std::string> want{f / "P.app: could not be read in full (Permission denied)",
                                  f / "R/locked: could not be opened (Permission denied)",
                                  f / "R/secret: could not be read (Permission denied)",
                                  f / "R/unsearchable/inside: could not be examined (Permission denied)"};
    const auto got = failureLines(f.quiet);
    if (got != want) {
      for (const auto& line : got) std::fprintf(stderr, "logged: %s\n", line.c_str());
      // The numbers tell the failures apart: 1 for wrong log lines, 2 for wrong groups.
      return 1;
    }
    return f.groupSet() == std::set<PathSet>{{"R/a", "R/b"}} ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
}

// Writes 20 more unreadable files than are logged one by one. The first kLogged get a line each
// and the rest are summed up in a single line, which failureLines does not pick up because it
// lacks the ": could not be " text.
TEST(ScanMends, AFloodOfUnreadableFilesEndsInOneCountLine) {
  ScanFixture f;
  const uint64_t logged = engine::detail::ScanErrors::kLogged;
  for (uint64_t i = 0; i < logged + 20; ++i) {
    const std::string p = f / ("R/f" + std::to_string(i));
    writeFile(p, "same");
    chmod(p.c_str(), 0);
  }
  const int status = testsupport::runWithoutFileCapabilities([&] {
    f.scan({f / "R"});
    if (failureLines(f.quiet).size() != logged) return 1;
    return f.quiet.has("\xe2\x80\xa6 and 20 more items could not be read") ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
}

// Hard links give one file several names, and removing one of them would free no space, so names
// of the same file count as a single copy. Folders are judged apart from that rule.
TEST(ScanMends, OneFileIsOneCopy) {
  ScanFixture f;
  writeFile(f / "R/x", "data");
  link((f / "R/x").c_str(), (f / "R/y").c_str());
  writeFile(f / "R/z", "data");
  writeFile(f / "R/only", "solo");
  link((f / "R/only").c_str(), (f / "R/only-again").c_str());
  writeFile(f / "S/A/f", "folder");
  makeDirs(f / "S/B");
  link((f / "S/A/f").c_str(), (f / "S/B/f").c_str());
  f.scan({f / "R", f / "S"});
  // x and y are one file: the group holds x and z; "only" under two names is no group;
  // two folders holding links of one file are still two folders.
  EXPECT_EQ(f.groupSet(), (std::set<PathSet>{{"R/x", "R/z"}, {"S/A", "S/B"}}));
  // Two files, x and z, and two folders, A and B; the extra name y is not counted.
  EXPECT_EQ(f.state.counters.totalDuplicateCount.load(), 4u);
}

TEST(ScanMends, OverlappingListedItemsGiveEachPathOnce) {
  ScanFixture f;
  writeFile(f / "R/A/f", "q");
  writeFile(f / "R/g", "q");
  f.scan({f / "R/A", f / "R", f / "R/g"});
  EXPECT_EQ(f.groups(), (std::vector<PathSet>{{"R/A/f", "R/g"}}));
  EXPECT_EQ(f.state.duplicateMainArray[0]->listAll.size(), 2u);
  // The walk of R/A gives 2, the folder and f. The walk of R gives 4: R, A, f and g. The listed
  // R/g gives 1. Only the table drops repeated paths, not the counter.
  EXPECT_EQ(f.total(), 2 + 4 + 1);  // each listed walk counts
}

// ---------------------------------------------------------------------------
// The run

TEST(ScanRun, StepsLogLinesAndTheCompletionState) {
  ScanFixture f;
  LogCapture log;
  writeFile(f / "a", "x");
  writeFile(f / "b", "x");
  f.scan({f / "a", f / "b"});
  EXPECT_EQ(f.host.calls(), (std::vector<std::string>{"reset", "start", "stopTimer", "end", "willFinish", "didFinish found"}));
  std::vector<std::string> heads;
  for (const auto& line : log.lines()) heads.push_back(line.substr(0, line.find(' ')));
  const std::vector<std::string> want{"scanInBGThread", "scannigWithCheckingSubDirectory", "scannig", "duplicate",
                                      "AfterScanningDone", "size", "total", "dup", "All"};
  // Stops the test before the next line steps back want.size() places from the end, which needs
  // that many lines. The extra one stands for the opening line, checked on its own below.
  ASSERT_GE(heads.size(), want.size() + 1);
  // Only the tail is compared, by the first word of each line, so differing figures and any
  // earlier lines do not matter.
  EXPECT_EQ(std::vector<std::string>(heads.end() - static_cast<long>(want.size()), heads.end()), want);
  EXPECT_EQ(log.lines()[0].substr(0, 1), "(");
  EXPECT_FALSE(f.engine.isScanRunning());
  // The key table is working data of one run and must be empty once the scan has ended.
  EXPECT_TRUE(f.engine.hashDic().empty());
  EXPECT_EQ(f.state.counters.totalDuplicateCountFiles.load(), 0);
  EXPECT_EQ(f.state.counters.totalDuplicateCountTemp.load(), 2u);
}

TEST(ScanRun, AnEmptyListCompletesWithNothing) {
  ScanFixture f;
  f.scan({});
  EXPECT_TRUE(f.groups().empty());
  EXPECT_EQ(f.state.counters.totalDuplicateCountTemp.load(), 0u);
  EXPECT_EQ(f.host.calls().back(), "didFinish none");
}

TEST(ScanRun, ASecondStartIsRefusedWhileOneRuns) {
  // Holds the scan still at the start of grouping until the test opens the gate, so the second
  // StartScan is sure to arrive while the first is running. The flags are read and written under
  // m, and the waits test them, so a notification sent early is not lost.
  struct GateHost : RecordingHost {
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, open = false;
    void groupingStartNotice() override {
      std::unique_lock lock(m);
      entered = true;
      cv.notify_all();
      cv.wait(lock, [&] { return open; });
    }
  } host;
  testsupport::TempDir dir;
  platform::MemoryUserDefaults defaults;
  engine::ScanSettings settings;
  engine::ScanState state;
  // Declared last and so destroyed first, while the settings, defaults, state and host it was
  // given still exist.
  engine::ScanEngine engine(settings, defaults, state, host);
  ASSERT_TRUE(engine.StartScan({dir.path()}));
  {
    std::unique_lock lock(host.m);
    host.cv.wait(lock, [&] { return host.entered; });
  }
  EXPECT_TRUE(engine.isScanRunning());
  EXPECT_FALSE(engine.StartScan({dir.path()}));
  {
    std::lock_guard lock(host.m);
    host.open = true;
  }
  host.cv.notify_all();
  engine.waitForScan();
  EXPECT_FALSE(engine.isScanRunning());
  // The gate stays open from the first run, so this scan passes the notice without waiting.
  EXPECT_TRUE(engine.StartScan({dir.path()}));
  engine.waitForScan();
}

TEST(ScanRun, StopScanLeavesNoGroupsAndReportsCancelled) {
  ScanFixture f;
  // Folder d3 gets f3 and f13, and so on: ten folders with two equal files each. An uncancelled
  // scan therefore ends in one group, the ten folders, with the files hidden inside them.
  for (int i = 0; i < 20; ++i) writeFile(f / ("R/d" + std::to_string(i % 10) + "/f" + std::to_string(i)), "same");
  // The stop comes from within the host's own notice, while the scan is in progress, so StopScan
  // must not wait there for the scan to finish.
  f.host.onGroupingStart = [&] { f.engine.StopScan(); };
  f.scan({f / "R"});
  EXPECT_FALSE(f.engine.isScanRunning());
  EXPECT_TRUE(f.state.duplicateMainArray.empty());
  EXPECT_EQ(f.host.calls().back(), "didFinish none cancelled");
  // The next scan runs normally.
  f.host.onGroupingStart = nullptr;
  f.scan({f / "R"});
  EXPECT_EQ(f.groups().size(), 1u);
}

TEST(ScanRun, ANewScanDropsThePreviousResultAndSelection) {
  ScanFixture f;
  writeFile(f / "a", "x");
  writeFile(f / "b", "x");
  f.scan({f / "a", f / "b"});
  ASSERT_EQ(f.groups().size(), 1u);
  f.state.duplicateSelectedArray.push_back(f.state.duplicateMainArray[0]->listAll[1]);
  f.state.duplicateDisplayArray = f.state.duplicateMainArray;
  // A weak pointer does not keep the old group alive, so it can show below whether the new scan
  // let go of every owner, the selection and display arrays included.
  const std::weak_ptr<engine::duplicates> previous = f.state.duplicateMainArray[0];
  f.scan({f / "a"});
  EXPECT_TRUE(f.state.duplicateMainArray.empty());
  EXPECT_TRUE(f.state.duplicateSelectedArray.empty());
  EXPECT_TRUE(f.state.duplicateDisplayArray.empty());
  EXPECT_EQ(f.total(), 1);
  // Freed by the new scan, not kept anywhere beside its result.
  EXPECT_TRUE(previous.expired());
}

// The match goes by whole path parts: /srv/ignoredx shares the text of a listed folder but is not
// inside it, and the parent /srv is not covered by its child. An empty path counts as covered.
TEST(ScanRun, CheckForWhiteListCoversTheItemAndEveryFolderAboveIt) {
  ScanFixture f;
  f.defaults.setTexts("ignoreFolderList", {"/srv/ignored", "/exact"});
  f.scan({});
  for (const auto& [path, want] : std::vector<std::pair<std::string, bool>>{{"/srv/ignored", true},
                                                                           {"/srv/ignored/a/b", true},
                                                                           {"/srv/ignoredx", false},
                                                                           {"/srv", false},
                                                                           {"/", false},
                                                                           {"", true}})
    EXPECT_EQ(f.engine.checkForWhiteList(path), want) << path;
}

// Each of the 100 folders holds the same 40 files with contents "0" to "39", so a full run ends in
// one group of folders. The stop races with the walk, and either ending is accepted as long as it
// is complete in itself.
TEST(ScanRun, StopScanDuringTheWalkLeavesNothingHalfDone) {
  ScanFixture f;
  for (int d = 0; d < 100; ++d)
    for (int i = 0; i < 40; ++i) writeFile(f / ("R/d" + std::to_string(d) + "/f" + std::to_string(i)), std::to_string(i));
  ASSERT_TRUE(f.engine.StartScan({f / "R"}));
  while (f.engine.isScanRunning() && f.total() == 0) std::this_thread::yield();
  // The loop above waits for the first counted item, so the stop falls after the walk has begun.
  // It also gives up when the scan ends, as it could otherwise spin for ever.
  f.engine.StopScan();
  f.engine.waitForScan();
  EXPECT_FALSE(f.engine.isScanRunning());
  EXPECT_TRUE(f.engine.hashDic().empty());
  const std::string last = f.host.calls().back();
  if (last == "didFinish none cancelled") {
    // A cancelled run must leave neither groups nor a duplicate count, even if it was stopped with
    // part of the tree already read.
    EXPECT_TRUE(f.state.duplicateMainArray.empty());
    EXPECT_EQ(f.state.counters.totalDuplicateCount.load(), 0u);
  } else {
    EXPECT_EQ(last, "didFinish found");  // it had ended before the stop
    EXPECT_EQ(f.groups().size(), 1u);  // the hundred equal folders
  }
}
