/*
 * Runs the classic scanner on real files in temporary directories. A Pipeline ties settings,
 * state, model and an inline host together; a test sets the folders, calls run(), which waits for
 * the scan, and then reads groups and counters from the shared state and texts from the host. Two
 * tests go around this path: one asks the ignored-folder rule directly, the other calls the photo
 * scan that needs no host.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "classic/ClassicScanner.h"
#include "platform/Log.h"
#include "support/TestEnv.h"

using namespace classic;

namespace {

// The scan thread is the test's main thread: every step runs inline.
struct InlineHost : ClassicHost {
  // Guards `calls`, since a step runs on whichever thread hands it over.
  std::mutex m;
  std::vector<std::string> calls;
  std::string nothingLine;
  std::string notification;
  void runOnMainThread(const std::function<void()>& step) override { step(); }
  void postToMainThread(std::function<void()> step) override { step(); }
  void setStatusButtonEnabled(bool) override {}
  void startRefreshTimer() override {}
  bool stopRefreshTimer() override { return false; }
  void setFlo(bool) override {}
  void setScanningAnimated() override {}
  void setINFIProcessBarShow(bool) override {}
  void setINFIProcessBarHide(bool) override {}
  void statusSet() override {}
  void closein() override {}
  void folderListCleared() override {}
  void note(const std::string& c) {
    std::lock_guard l(m);
    calls.push_back(c);
  }
  void SetToolBarBTNFor(const std::string& s) override { note("toolbar " + s); }
  void scanFoundNothing(const std::string& line) override { nothingLine = line; }
  void scanFoundGroups() override { note("groups"); }
  void setUserNotification(const std::string& title, const std::string&, const std::string& text) override {
    notification = title + ": " + text;
  }
};

// The scanner is declared last because its constructor takes the other members. Members are
// destroyed in reverse order, so it also goes first.
struct Pipeline {
  platform::MemoryUserDefaults defaults;
  engine::ScanSettings settings;
  engine::ScanState state;
  InlineHost host;
  NullClassicObserver observer;
  ClassicModel model{state, defaults, observer};
  review::ImmediateScheduler scheduler;
  ClassicScanner scanner{settings, defaults, state, model, host, scheduler};

  Pipeline() {
    defaults.setNumber("SkipLessThen", 35.0);  // 64 KiB
    defaults.setTexts("ignoreFileTypeList", {"tmp"});
    defaults.setTexts("ignoreFolderList", {});
  }
  void run() {
    // A refused start leaves run() here, but not the calling test. The wait comes before any
    // reading of the state, which the scan fills.
    ASSERT_TRUE(scanner.scanStart());
    scanner.waitForScan();
  }
  // Sorted within each group and across groups, so comparisons do not depend on the order in which
  // the scan finds or dates the files.
  std::vector<std::vector<std::string>> groups() const {
    std::vector<std::vector<std::string>> out;
    for (const auto& g : state.duplicateMainArray) {
      std::vector<std::string> names;
      for (const auto& e : g->listAll) names.push_back(e->urlFile);
      std::sort(names.begin(), names.end());
      out.push_back(names);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

// Both strings have 102400 bytes, above the 65536-byte limit set in Pipeline, and differ only in
// content, so equal size alone cannot make a match.
const std::string kBig(100 * 1024, 'p');
const std::string kOtherBig(100 * 1024, 'q');

}  // namespace

TEST(ClassicScanner, PhotoVariantKeepsRegularImagesAndMediaAboveTheSize) {
  testsupport::TempDir dir;
  const std::string lib = dir / "Pictures/Library.photolibrary";
  testsupport::writeFile(lib + "/Masters/a.jpg", kBig);
  testsupport::writeFile(lib + "/.hidden/b.jpg", kBig);       // hidden and package insides count
  testsupport::writeFile(lib + "/clip1.mov", kOtherBig);
  testsupport::writeFile(lib + "/clip2.mp4", kOtherBig);
  // The same bytes as a.jpg: the content would match, and the file kind alone keeps the text files
  // out.
  testsupport::writeFile(lib + "/notes1.txt", kBig);          // not a photo or media file
  testsupport::writeFile(lib + "/notes2.txt", kBig);
  testsupport::writeFile(lib + "/small1.png", "tiny");       // below the size
  testsupport::writeFile(lib + "/small2.png", "tiny");
  testsupport::writeFile(lib + "/cache.tmp", kBig);           // ignored extension: counted only
  ASSERT_EQ(::symlink((lib + "/Masters/a.jpg").c_str(), (lib + "/link.jpg").c_str()), 0);

  Pipeline p;
  p.scanner.PhotoDir = {lib};
  p.scanner.photoScan = true;
  p.scanner.mainArray = {dir / "elsewhere"};
  p.run();
  EXPECT_EQ(p.groups(), (std::vector<std::vector<std::string>>{
                            {lib + "/.hidden/b.jpg", lib + "/Masters/a.jpg"},
                            {lib + "/clip1.mov", lib + "/clip2.mp4"},
                        }))
      << "a symbolic link is never offered as a copy of its target";
  EXPECT_TRUE(p.scanner.mainArray.empty()) << "a photo scan empties the folder list";
  // The two text files, the two small images and the link are not counted.
  EXPECT_EQ(p.state.counters.totalCount.load(), 5) << "four kept files and the ignored extension";
  EXPECT_EQ(p.state.counters.totalDuplicateCount.load(), 4u);
  EXPECT_FALSE(p.scanner.isScanRunning());
  ASSERT_EQ(p.model.filterSegmentItem.size(), 3u);
  EXPECT_EQ(p.model.filterSegmentItem, (std::vector<std::string>{"All", "Photo", "Media"}));
  EXPECT_NE(p.host.notification.find("Scan completed: 4 duplicates("), std::string::npos) << p.host.notification;

  // The same library listed twice reads every file once.
  Pipeline twice;
  // Read twice, a.jpg could be grouped with itself, so the result has to equal that of the single
  // listing.
  twice.scanner.PhotoDir = {lib, lib};
  twice.scanner.photoScan = true;
  twice.run();
  EXPECT_EQ(twice.groups(), p.groups());
}

TEST(ClassicScanner, DuplicateFolderHidesItsContents) {
  testsupport::TempDir dir;
  // Two equal folders with two distinct files each. Without hiding there would be three groups:
  // the folders, the one.bin pair and the two.bin pair.
  for (const char* f : {"A", "B"}) {
    testsupport::writeFile(dir / (std::string(f) + "/one.bin"), kBig);
    testsupport::writeFile(dir / (std::string(f) + "/two.bin"), kOtherBig);
  }
  Pipeline p;
  p.scanner.mainArray = {dir / "A", dir / "B"};
  p.run();
  ASSERT_EQ(p.groups(), (std::vector<std::vector<std::string>>{{dir / "A", dir / "B"}}));
  EXPECT_EQ(type(*p.state.duplicateMainArray[0]->listAll[0]), "Folder");
  EXPECT_EQ(p.model.filterSegmentItem, (std::vector<std::string>{"All", "Folder"}));
  EXPECT_EQ(p.host.calls.front(), "toolbar Pscan");
  EXPECT_EQ(std::count(p.host.calls.begin(), p.host.calls.end(), "groups"), 1);
}

TEST(ClassicScanner, FlatVariantKeysFoldersBySizeWithoutLookingInside) {
  testsupport::TempDir dir;
  // All four files in A and B are identical, so a look inside would find four copies of one file.
  // By size, the folders match with 2 * 102400 bytes each.
  testsupport::writeFile(dir / "A/x.bin", kBig);
  testsupport::writeFile(dir / "A/y.bin", kBig);
  testsupport::writeFile(dir / "B/x.bin", kBig);
  testsupport::writeFile(dir / "B/y.bin", kBig);
  testsupport::writeFile(dir / "f1.bin", kOtherBig);
  testsupport::writeFile(dir / "f2.bin", kOtherBig);
  Pipeline p;
  p.defaults.setText("checkSubDir", "n");
  p.scanner.mainArray = {dir / "A", dir / "B", dir / "f1.bin", dir / "f2.bin"};
  p.run();
  EXPECT_EQ(p.groups(), (std::vector<std::vector<std::string>>{{dir / "A", dir / "B"}, {dir / "f1.bin", dir / "f2.bin"}}));
  // The four listed items are counted, not the six files on disk.
  EXPECT_EQ(p.state.counters.totalCount.load(), 4);
}

TEST(ClassicScanner, NothingFoundAndTheTexts) {
  Pipeline p;
  // Even with nothing to scan, the run has to end normally and report both the line and the
  // notification.
  p.scanner.mainArray = {};
  p.run();
  EXPECT_TRUE(p.state.duplicateMainArray.empty());
  EXPECT_EQ(p.host.nothingLine, "Scan completed and no duplicate found");
  EXPECT_EQ(p.host.notification, "Scan completed: No duplicate files found in selected directory");
  EXPECT_EQ(scanCompletedText(6, 1500000), "6 duplicates(1.5 MB) found");
  EXPECT_EQ(scanCompletedText(1, 4096), "1 duplicate(4.1 KB) found");
}

TEST(ClassicScanner, SecondStartIsRefusedWhileRunningAndResetsResults) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "a.bin", kBig);
  testsupport::writeFile(dir / "b.bin", kBig);
  Pipeline p;
  p.scanner.mainArray = {dir / "a.bin", dir / "b.bin"};
  p.run();
  ASSERT_EQ(p.state.duplicateMainArray.size(), 1u);
  // Leaves a selected copy of the old result behind, which the rescan has to clear.
  p.state.duplicateSelectedArray.push_back(p.state.duplicateMainArray[0]->listAll[0]);
  // Set by hand to imitate a running scan, and cleared again below because run() would be refused
  // too.
  p.state.isScanRunning.store(true);
  EXPECT_FALSE(p.scanner.scanStart());
  p.state.isScanRunning.store(false);
  p.run();
  EXPECT_EQ(p.state.duplicateMainArray.size(), 1u) << "a rescan does not add to the last result";
  EXPECT_TRUE(p.state.duplicateSelectedArray.empty());
  EXPECT_EQ(p.state.counters.totalDuplicateCount.load(), 2u);
}

TEST(ClassicScanner, RemoveurlListsIgnoredFoldersAndTheirContents) {
  Pipeline p;
  // Set after the scanner was built, so removeurl has to work from the current settings.
  p.settings.setIgnoreFolderList({"/data/skip"});
  EXPECT_TRUE(p.scanner.removeurl("/data/skip"));
  EXPECT_TRUE(p.scanner.removeurl("/data/skip/deep/x"));
  // Whole path parts are compared: "skipped" merely begins with the same letters, and the root is
  // a parent of the ignored folder, not part of it.
  EXPECT_FALSE(p.scanner.removeurl("/data/skipped"));
  EXPECT_FALSE(p.scanner.removeurl("/"));
}

TEST(ClassicScanner, PhotoScanForTheCommandLine) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "p/a.png", kBig);
  testsupport::writeFile(dir / "p/b.png", kBig);
  // The text files have the same bytes as the images; without the kind filter this would be one
  // group of four.
  testsupport::writeFile(dir / "p/c.txt", kBig);
  testsupport::writeFile(dir / "p/d.txt", kBig);
  engine::PreferenceSnapshot prefs;
  prefs.nub = 1024;
  engine::ScanCounters counters;
  std::atomic<bool> stop{false};
  auto groups = runPhotoScan(prefs, {dir / "p"}, stop, &counters).groups;
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0]->type, engine::kKindPhoto);
  EXPECT_EQ(groups[0]->listAll.size(), 2u);
  EXPECT_EQ(counters.totalDuplicateCount.load(), 2u);
  // Stopped (the command line's Ctrl-C): nothing, and nothing counted.
  stop = true;
  // Fresh counters, so the 2 from the run before cannot be mistaken for something the stopped run
  // counted.
  engine::ScanCounters stopped;
  EXPECT_TRUE(runPhotoScan(prefs, {dir / "p"}, stop, &stopped).groups.empty());
  EXPECT_EQ(stopped.totalDuplicateCount.load(), 0u);
}
