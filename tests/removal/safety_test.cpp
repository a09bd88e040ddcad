// The checks that keep the user's data: changed items are skipped, contents
// are proven equal, the last copy survives the replace methods, failures stay
// listed, and links are never half made.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "RemovalFixture.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "removal/ContentCheck.h"

using namespace removaltest;

namespace {

// These methods need a kept copy to point at, so the tests over this list also check the target's
// state and which copy is chosen as target.
const RemovalMethod kReplace[] = {RemovalMethod::Alias, RemovalMethod::SymLink, RemovalMethod::HardLink};

// The line a method logs for a copy it leaves in place.
std::string notRemovedLine(RemovalMethod m, const std::string& path, const std::string& reason) {
  // The wording differs by method: Trash and delete name the path without the reason, a hard link
  // names neither, and the default, which serves Alias and SymLink, gives both.
  switch (m) {
    case RemovalMethod::MoveToTrash:
    case RemovalMethod::PermanentDelete:
      return "file " + path + " not removed";
    case RemovalMethod::HardLink:
      return "error removing";
    default:
      return "error removing " + path + ": " + reason;
  }
}

}  // namespace

TEST(RemovalSafety, CopyChangedSinceTheScanIsSkippedByEveryMethod) {
  for (RemovalMethod method : kAllMethods) {
    TempDir t;
    const std::string a = t / "a.txt", b = t / "b.txt";
    writeFile(a, "one");
    writeFile(b, "one");
    Model m;
    m.add({a, b});
    m.select(b);
    // The text grows from 3 to 12 bytes, so the change shows in the size even if both writes fall
    // on the same timestamp.
    writeFile(b, "one and more");  // edited after the scan
    LogCapture log;
    m.remover->run(method);
    const auto* o = m.outcome(b);
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(o->removed()) << label(method);
    EXPECT_TRUE(o->skipped()) << label(method);
    EXPECT_EQ(o->reason, removal::kChangedSinceScan) << label(method);
    EXPECT_EQ(readFile(b), "one and more") << label(method);
    EXPECT_TRUE(m.listed(b)) << label(method) << ": a skipped copy stays listed";
    EXPECT_TRUE(m.state.duplicateSelectedArray.empty());
    EXPECT_TRUE(log.has(notRemovedLine(method, b, removal::kChangedSinceScan))) << label(method);
    // A skipped copy counts as a failure here, unlike one that is deliberately kept.
    ASSERT_EQ(m.remover->failures().size(), 1u);
    expectInvariants(m.state);
  }
}

TEST(RemovalSafety, ReplaceMethodsSkipWhenTheTargetChanged) {
  for (RemovalMethod method : kReplace) {
    TempDir t;
    const std::string a = t / "a.txt", b = t / "b.txt";
    writeFile(a, "one");
    writeFile(b, "one");
    Model m;
    m.add({a, b});
    m.select(b);
    // Only the target changes, from 3 to 4 bytes. The selected copy still matches its record, so
    // checking that copy alone would let the method replace good bytes with a link to other
    // content.
    writeFile(a, "two!");
    m.remover->run(method);
    EXPECT_EQ(m.outcome(b)->reason, removal::kTargetChangedSinceScan) << label(method);
    EXPECT_EQ(readFile(b), "one") << label(method);
    EXPECT_FALSE(isSymlink(b));
    EXPECT_FALSE(exists(b + ".Alise"));
    EXPECT_TRUE(m.listed(b));
  }
}

// Same size and time, other bytes: what a digest collision would look like to
// the metadata check. Only Trash, which can be undone, goes ahead.
TEST(RemovalSafety, DestroyingMethodsProveTheContentsEqual) {
  for (RemovalMethod method : kAllMethods) {
    TempDir t;
    const std::string a = t / "a.bin", b = t / "b.bin";
    writeFile(a, std::string(300000, 'z'));
    writeFile(b, std::string(300000, 'z'));
    // Done before the group is added, so the model's record already agrees with the disk. The
    // check for changes has nothing to find, and the refusal has to come from comparing the bytes.
    forgeSameSizeAndTime(a);
    Model m;
    m.add({a, b});
    m.select(b);
    m.remover->run(method);
    const auto* o = m.outcome(b);
    if (method == RemovalMethod::MoveToTrash) {
      EXPECT_TRUE(o->removed());
      EXPECT_FALSE(exists(b));
      continue;
    }
    EXPECT_FALSE(o->removed()) << label(method);
    EXPECT_EQ(o->reason, "contents differ from the kept copy") << label(method);
    EXPECT_EQ(readFile(b), std::string(300000, 'z')) << label(method);
    EXPECT_TRUE(m.listed(b));
  }
}

TEST(RemovalSafety, ReplaceMethodsKeepTheOriginalWhenEveryCopyIsSelected) {
  for (RemovalMethod method : kReplace) {
    TempDir t;
    const std::string a = t / "a", b = t / "b", c = t / "c";
    for (const auto& p : {a, b, c}) writeFile(p, "content");
    Model m;
    m.add({a, b, c});
    // The original is selected neither first nor last, so keeping it cannot be an accident of the
    // selection order.
    for (const auto& p : {c, a, b}) m.select(p);
    // This counts groups whose copies are all selected, before any method is known. It gives 1
    // here although the replace methods then keep one copy, and 1 again for Trash and delete,
    // which keep none.
    EXPECT_EQ(m.remover->groupsLosingEveryCopy(), 1u);
    m.remover->run(method);
    const auto* kept = m.outcome(a);
    EXPECT_TRUE(kept->kept()) << label(method);
    EXPECT_FALSE(kept->removed());
    EXPECT_EQ(kept->reason, removal::kKeptAsTarget);
    EXPECT_EQ(readFile(a), "content");
    EXPECT_FALSE(isSymlink(a));
    for (const auto& p : {b, c}) {
      EXPECT_TRUE(m.outcome(p)->removed()) << label(method) << " " << m.outcome(p)->reason;
      // Both links must name the original directly. A link to another copy that is replaced in the
      // same run would go through a second link.
      EXPECT_EQ(m.outcome(p)->target, a);
    }
    EXPECT_TRUE(m.remover->failures().empty());
    // Only the original is left as a copy: the group is gone.
    EXPECT_TRUE(m.state.duplicateMainArray.empty());
    EXPECT_EQ(m.host.calls, (std::vector<std::string>{"endSheet", "allDuplicatesRemoved"}));
    expectInvariants(m.state);
  }
}

// Unlike the replace methods, these two need no target, so no copy is held back when the whole
// group is selected.
TEST(RemovalSafety, TrashAndDeleteDoWhatWasConfirmedForEveryCopy) {
  for (RemovalMethod method : {RemovalMethod::MoveToTrash, RemovalMethod::PermanentDelete}) {
    TempDir t;
    const std::string a = t / "a", b = t / "b";
    writeFile(a, "content");
    writeFile(b, "content");
    Model m;
    m.add({a, b});
    m.select(a);
    m.select(b);
    EXPECT_EQ(m.remover->groupsLosingEveryCopy(), 1u);
    m.remover->run(method);
    EXPECT_FALSE(exists(a)) << label(method);
    EXPECT_FALSE(exists(b)) << label(method);
    EXPECT_TRUE(m.state.duplicateMainArray.empty());
    expectInvariants(m.state);
  }
}

TEST(RemovalSafety, SelectedOriginalIsLinkedToTheOldestUnselectedCopy) {
  TempDir t;
  const std::string a = t / "a", b = t / "b", c = t / "c", d = t / "d";
  for (const auto& p : {a, b, c, d}) writeFile(p, "content");
  Model m;
  auto g = m.add({a, b, c, d});
  m.select(a);
  // With a and b both selected, the first copy that stays is c. Linking a to b would point it at
  // an item that is itself about to be replaced. Afterwards the group {a, b, c, d} is down to {c,
  // d}, with c as its original.
  m.select(b);
  m.remover->run(RemovalMethod::SymLink);
  EXPECT_EQ(linkText(a), c);
  EXPECT_EQ(linkText(b), c);
  ASSERT_EQ(g->listAll.size(), 2u);
  EXPECT_EQ(g->original, c) << "the next-oldest copy becomes the original";
  expectInvariants(m.state);
}

TEST(RemovalSafety, FailedTrashLeavesTheCopyListedAndOthersGoOn) {
  TempDir t;
  const std::string a = t / "a", b = t / "b", c = t / "c";
  for (const auto& p : {a, b, c}) writeFile(p, "content");
  RefusingTrash trash;
  // The refused copy is selected before c, so the run meets the failure first and has to carry on
  // past it.
  trash.refused = {b};
  Model m(&trash);
  auto g = m.add({a, b, c});
  m.select(b);
  m.select(c);
  LogCapture log;
  m.remover->run(RemovalMethod::MoveToTrash);
  EXPECT_TRUE(log.has("file " + b + " not removed"));
  EXPECT_TRUE(exists(b));
  EXPECT_FALSE(exists(c)) << "the next entry is still processed";
  const auto failures = m.remover->failures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].path, b);
  EXPECT_EQ(failures[0].reason, "cannot move to the trash: the trash is full");
  // Three copies less the one that left makes two, which is still enough for a group, so it stays
  // in the list.
  ASSERT_EQ(g->listAll.size(), 2u);
  EXPECT_TRUE(m.listed(b));
  EXPECT_EQ(m.state.counters.totalDuplicateCount.load(), 2u) << "only what left is counted off";
  EXPECT_TRUE(m.state.duplicateSelectedArray.empty());
  expectInvariants(m.state);
}

// Root writes anywhere; without the file capabilities a read-only folder
// refuses the temporary link and the copy must stay as it was.
TEST(RemovalSafety, LinkThatCannotBeMadeLeavesTheCopy) {
  TempDir t;
  const std::string dir = t / "ro", a = dir + "/a", b = dir + "/b";
  writeFile(a, "content");
  writeFile(b, "content");
  // Mode 0555 still allows listing and reading, so the contents can be compared, but no entry in
  // the folder can be created, renamed or removed.
  ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
  // The callback hands back a single int, so each kind of mismatch has its own bit: 1 for the
  // outcome, 2 for the disk, 4 for the lists. The bits collect over the methods; a result of 5
  // would mean that outcome and lists were both wrong somewhere.
  const int failed = testsupport::runWithoutFileCapabilities([&] {
    int bad = 0;
    for (RemovalMethod method : kAllMethods) {
      if (method == RemovalMethod::MoveToTrash) continue;  // trash failures: see the injected trash
      // The files are shared by all the methods while the model is new each time. This works only
      // because each attempt must leave a and b as they were.
      Model m;
      m.add({a, b});
      m.select(b);
      m.remover->run(method);
      const auto* o = m.outcome(b);
      if (!o || o->removed() || o->reason.empty()) bad |= 1;
      if (readFile(b) != "content" || isSymlink(b) || exists(b + ".Alise")) bad |= 2;
      if (!m.listed(b) || m.state.counters.totalDuplicateCount.load() != 2) bad |= 4;
    }
    return bad;
  });
  ::chmod(dir.c_str(), 0755);
  EXPECT_EQ(failed, 0);
}

// A folder's files are linked one by one; where one cannot be, the folder
// stays listed and every file still reads as before.
TEST(RemovalSafety, FolderHardLinkThatStopsHalfwayKeepsTheCopyListed) {
  TempDir t;
  const int failed = withLockedSubfolder(t, [&](Model& m) {
    m.remover->run(RemovalMethod::HardLink);
    const auto* o = m.outcome(t / "B");
    int bad = 0;
    // Only the start of the reason is compared, as details may follow the count. Of the two files
    // in B, x can be linked and locked/y cannot.
    if (!o || o->removed() || o->reason.rfind("1 of 2 files could not be hard-linked", 0) != 0) bad |= 1;
    if (!m.listed(t / "B")) bad |= 2;
    if (readFile(t / "B/x") != "one" || readFile(t / "B/locked/y") != "two") bad |= 4;
    if (inodeOf(t / "B/x") != inodeOf(t / "A/x")) bad |= 8;  // the part that could be linked was
    return bad;
  });
  EXPECT_EQ(failed, 0);
}

// A folder copy that cannot be deleted completely (a locked sub-folder) is
// put back in its place rather than left half-replaced.
TEST(RemovalSafety, FolderThatCannotBeDeletedCompletelyIsPutBack) {
  // The hard link is not in this list because it works file by file inside the folder, which the
  // test above covers. These three have to take the whole folder away.
  for (RemovalMethod method : {RemovalMethod::Alias, RemovalMethod::SymLink, RemovalMethod::PermanentDelete}) {
    TempDir t;
    const int failed = withLockedSubfolder(t, [&](Model& m) {
      m.remover->run(method);
      const auto* o = m.outcome(t / "B");
      // One bit for each broken promise: 1 outcome, 2 listing, 4 the folder and its locked file, 8
      // a leftover alias, 16 leftover temporary items. A result of 20 would mean that the folder
      // was not restored and temporaries remained.
      int bad = 0;
      if (!o || o->removed() || o->reason.empty()) bad |= 1;
      if (!m.listed(t / "B")) bad |= 2;
      if (isSymlink(t / "B") || readFile(t / "B/locked/y") != "two") bad |= 4;
      if (exists(t / "B.Alise")) bad |= 8;
      if (leftTemporaries(t.path())) bad |= 16;
      return bad;
    });
    EXPECT_EQ(failed, 0) << label(method);
  }
}

TEST(RemovalSafety, AliasNeverOverwritesAnExistingFile) {
  TempDir t;
  const std::string a = t / "a", b = t / "b";
  writeFile(a, "content");
  writeFile(b, "content");
  // This is the very name the alias for b would take. Since it is in use, the method has to give
  // up on b as well, and b must stay in place.
  writeFile(b + ".Alise", "the user's own file");
  Model m;
  m.add({a, b});
  m.select(b);
  LogCapture log;
  m.remover->run(RemovalMethod::Alias);
  EXPECT_EQ(readFile(b + ".Alise"), "the user's own file");
  EXPECT_EQ(readFile(b), "content");
  EXPECT_TRUE(m.listed(b));
  EXPECT_TRUE(log.has("::: " + b + ".Alise already exists"));
}

TEST(RemovalSafety, HardLinkLeavesCopiesAlreadyLinkedToTheTarget) {
  TempDir t;
  const std::string a = t / "a", b = t / "b", c = t / "c";
  writeFile(a, "content");
  writeFile(c, "content");
  // b and a share one inode before the group is recorded, so linking them again would gain
  // nothing. c is a separate file and shows that the run still does its work on the other entry.
  ASSERT_EQ(::link(a.c_str(), b.c_str()), 0);
  Model m;
  m.add({a, b, c});
  m.select(b);
  m.select(c);
  m.remover->run(RemovalMethod::HardLink);
  EXPECT_EQ(m.outcome(b)->reason, removal::kAlreadyHardLinked);
  EXPECT_FALSE(m.outcome(b)->removed());
  EXPECT_TRUE(m.outcome(b)->kept()) << "left alone, not a failure";
  EXPECT_TRUE(m.remover->failures().empty());
  EXPECT_TRUE(m.outcome(c)->removed());
  EXPECT_EQ(inodeOf(c), inodeOf(a));
  // After c has left, a and b remain as a group of two. A kept copy is not taken off the list.
  EXPECT_TRUE(m.listed(b));
  expectInvariants(m.state);
}

// Scan-time views that no longer hold are never acted on, whatever the
// path now is: a symbolic link put where a folder was is not followed.
TEST(RemovalSafety, FolderSwappedForALinkIsNotFollowed) {
  TempDir t;
  writeFile(t / "A/f", "x");
  writeFile(t / "B/f", "x");
  writeFile(t / "precious/f", "keep me");
  Model m;
  m.add({t / "A", t / "B"});
  m.select(t / "B");
  testsupport::removeTree(t / "B");
  // The swap happens after the folder was recorded. Deleting through the new link would reach
  // precious/f, which was in no group.
  ASSERT_EQ(::symlink((t / "precious").c_str(), (t / "B").c_str()), 0);
  m.remover->run(RemovalMethod::PermanentDelete);
  EXPECT_EQ(m.outcome(t / "B")->reason, removal::kChangedSinceScan);
  EXPECT_EQ(readFile(t / "precious/f"), "keep me");
}

// Two paths to one item are not two copies: destroying one destroys both.
TEST(RemovalSafety, OneItemReachedByTwoPathsIsNeverDestroyed) {
  for (RemovalMethod method : kAllMethods) {
    if (method == RemovalMethod::MoveToTrash) continue;  // undoable, metadata check only
    TempDir t;
    writeFile(t / "real/a.txt", "only copy");
    writeFile(t / "A/f", "1");
    writeFile(t / "A/inner/B/f", "1");
    // The link makes via/a.txt and real/a.txt the same file, so a comparison of contents would
    // find them equal. Replacing the selected path with a symbolic link to real/a.txt would leave
    // the only file as a link to itself.
    ASSERT_EQ(::symlink((t / "real").c_str(), (t / "via").c_str()), 0);
    Model m;
    m.add({t / "real/a.txt", t / "via/a.txt"});
    // Here the selected folder lies inside the kept one, so the two are not independent copies: a
    // change to B is a change to A too.
    m.add({t / "A", t / "A/inner/B"});
    m.select(t / "via/a.txt");
    m.select(t / "A/inner/B");
    m.remover->run(method);
    EXPECT_EQ(readFile(t / "real/a.txt"), "only copy") << label(method);
    EXPECT_FALSE(isSymlink(t / "real/a.txt")) << label(method);
    EXPECT_FALSE(m.outcome(t / "via/a.txt")->removed()) << label(method);
    EXPECT_EQ(readFile(t / "A/inner/B/f"), "1") << label(method);
    // For the hard link only the data and the outcome are checked, not the wording of the reason.
    if (method != RemovalMethod::HardLink) {
      // A path through a link is never followed to act on.
      EXPECT_EQ(m.outcome(t / "via/a.txt")->reason, removal::kChangedSinceScan);
      EXPECT_EQ(m.outcome(t / "A/inner/B")->reason, "one copy lies inside the other") << label(method);
    }
  }
}

// The question is one-sided: everything in the copy must have a partner in the kept folder, which
// may hold more. Names and places do not matter, but numbers do: a copy holding "1" twice is not
// covered by a kept folder holding it once.
TEST(ContentCheck, FolderHeldByKeptFolder) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> copy, kept;  // file → bytes; "->x" makes a link to x
    bool held;
  };
  const std::vector<Case> cases = {
      {"renamed items", {{"a.txt", "1"}, {"s/b", "22"}}, {{"z.txt", "1"}, {"t/y", "22"}}, true},
      {"kept holds more", {{"a", "1"}}, {{"a", "1"}, {"extra", "3"}}, true},
      {"extra hidden file in the copy", {{"a", "1"}, {".DS_Store", "h"}}, {{"a", "1"}}, false},
      {"one byte differs", {{"a", "abc"}}, {{"a", "abd"}}, false},
      {"two equal files need two", {{"a", "1"}, {"b", "1"}}, {{"a", "1"}}, false},
      {"link targets differ", {{"l", "->x"}}, {{"l", "->y"}}, false},
      {"file against folder", {{"a", "1"}}, {{"a/inner", "1"}}, false},
      {"empty folders", {}, {}, true},
  };
  for (const auto& c : cases) {
    TempDir t;
    // Both folders are made up front because the case with no files still needs them, and because
    // symlink does not create a missing parent folder.
    testsupport::makeDirs(t / "copy");
    testsupport::makeDirs(t / "kept");
    for (const auto& [side, files] : {std::pair{std::string("copy"), c.copy}, std::pair{std::string("kept"), c.kept}})
      for (const auto& [name, bytes] : files) {
        const std::string path = t / (side + "/" + name);
        if (bytes.rfind("->", 0) == 0) {
          // The link targets are not created, so two links can only be told apart by their text.
          ASSERT_EQ(::symlink(bytes.substr(2).c_str(), path.c_str()), 0);
        } else {
          writeFile(path, bytes);
        }
      }
    const auto match = removal::folderHeldBy(t / "copy", t / "kept");
    EXPECT_EQ(match.same, c.held) << c.name << ": " << match.reason;
    if (!c.held) {
      EXPECT_FALSE(match.reason.empty()) << c.name;
    }
  }
}

TEST(RemovalModel, InvariantsHoldThroughASequenceOfRemovals) {
  TempDir t;
  // Every file holds its stem as its bytes, so r1 to r4 are equal to each other and differ from
  // the files of the other groups. PermanentDelete compares contents and would refuse otherwise.
  auto files = [&](const std::string& stem, int n) {
    std::vector<std::string> paths;
    for (int i = 1; i <= n; ++i) {
      paths.push_back(t / (stem + std::to_string(i)));
      writeFile(paths.back(), stem);
    }
    return paths;
  };
  const auto p = files("p", 2), q = files("q", 3), r = files("r", 4), s = files("s", 3);
  Model m;
  auto gp = m.add(p, 10);
  auto gq = m.add(q, 20);
  auto gr = m.add(r, 30);
  auto gs = m.add(s, 40);
  // 2 + 3 + 4 + 3 copies; the originals are counted too.
  EXPECT_EQ(m.state.counters.totalDuplicateCount.load(), 12u);

  // The original of a group of four: the next-oldest copy takes its place.
  m.select(r[0]);
  m.remover->run(RemovalMethod::PermanentDelete);
  EXPECT_EQ(gr->original, r[1]);
  EXPECT_EQ(m.state.duplicateMainArray.back(), gr);
  expectInvariants(m.state);

  // One of two copies, and two of three: both groups go; their last copies stay on disk.
  for (const auto& x : {p[1], q[0], q[1]}) m.select(x);
  m.remover->run(RemovalMethod::MoveToTrash);
  EXPECT_EQ(m.state.duplicateMainArray, (engine::GroupList{gs, gr}));
  EXPECT_TRUE(exists(p[0]));
  EXPECT_TRUE(exists(q[2]));
  // Of 12 copies, r1 went first, leaving 11. A group of one is no longer a duplicate, so p counts
  // off 2 and q counts off 3, though only three files were trashed. Three of r and three of s
  // remain.
  EXPECT_EQ(m.state.counters.totalDuplicateCount.load(), 6u);
  // Each listed copy counts with its full size, the original included: 90 + 120 = 210.
  EXPECT_EQ(m.state.counters.wastedSpaceDuplicates.load(), 3u * 30 + 3u * 40);
  expectInvariants(m.state);

  // A refused copy keeps its group alive.
  RefusingTrash trash;
  trash.refused = {s[1]};
  // A second remover on the same state and host, with only the trash exchanged. What it leaves in
  // the lists is what m.remover works on in the last step.
  removal::Remover partial(m.state, m.host, trash);
  m.select(s[1]);
  m.select(s[2]);
  partial.run(RemovalMethod::MoveToTrash);
  // s3 leaves and the refused s2 stays beside s1. If the refused copy were counted as gone, the
  // group would fall to one and vanish while two equal files were still on disk.
  EXPECT_EQ(gs->listAll.size(), 2u);
  EXPECT_TRUE(m.listed(s[1]));
  expectInvariants(m.state);

  // Everything that is left.
  m.host.calls.clear();
  // Selects the five copies still listed, three of r and two of s. The last copies of p and q are
  // on disk but no longer listed, so they are not touched.
  for (const auto& g : engine::GroupList(m.state.duplicateMainArray))
    for (const auto& c : g->listAll) m.state.duplicateSelectedArray.push_back(c);
  m.remover->run(RemovalMethod::PermanentDelete);
  EXPECT_TRUE(m.state.duplicateMainArray.empty());
  EXPECT_TRUE(m.state.duplicateDisplayArray.empty());
  EXPECT_EQ(m.state.counters.totalDuplicateCount.load(), 0u);
  EXPECT_EQ(m.state.counters.wastedSpaceDuplicates.load(), 0u);
  EXPECT_EQ(m.host.calls, (std::vector<std::string>{"endSheet", "allDuplicatesRemoved"}));
}

TEST(RemovalModel, CancelKeepsTheSelection) {
  TempDir t;
  Model m;
  // No files are written for these paths, as closing the window starts no removal. A run would
  // have emptied the selection.
  m.add({t / "a", t / "b"});
  m.select(t / "b");
  m.remover->closewindow();
  EXPECT_EQ(m.state.duplicateSelectedArray.size(), 1u);
  EXPECT_EQ(m.host.calls, (std::vector<std::string>{"endSheet", "rebuildDisplayList", "toolbar 6"}));
}

// A second file system of the test's own: a tmpfs mount, else /dev/shm when
// it is not the temporary folder's file system.
class OtherFileSystem : public ::testing::Test {
 protected:
  TempDir t;
  std::string other;
  // Tells TearDown which clean-up applies, and tells the trash test whether other is the top
  // folder of a mount.
  bool mounted = false;

  void SetUp() override {
    other = t / "mnt";
    testsupport::makeDirs(other);
    // Mounting needs privileges the test may lack, so a refusal leads on to the fallback instead
    // of failing the test.
    if (::mount("tmpfs", other.c_str(), "tmpfs", 0, "size=8m,mode=0755") == 0) {
      mounted = true;
      return;
    }
    struct stat shm, tmp;
    // Different device numbers are what makes this a second file system; on the same one the hard
    // link would simply succeed.
    if (::stat("/dev/shm", &shm) == 0 && ::stat(t.path().c_str(), &tmp) == 0 && shm.st_dev != tmp.st_dev &&
        ::access("/dev/shm", W_OK) == 0) {
      // mkdtemp writes the final name into this buffer, so it has to be a writable array and not a
      // literal.
      char name[] = "/dev/shm/twinsweep-XXXXXX";
      if (::mkdtemp(name)) {
        other = name;
        return;
      }
    }
    GTEST_SKIP() << "no second file system: cannot mount tmpfs here and /dev/shm is not one";
  }
  void TearDown() override {
    // This has to happen before the TempDir member is destroyed, because the mount point lies
    // inside it. MNT_DETACH takes the mount out of the tree even while something still uses it.
    // After a skipped SetUp neither branch applies, as other is then still the plain folder under
    // t.
    if (mounted) {
      ::umount2(other.c_str(), MNT_DETACH);
    } else if (other.rfind("/dev/shm/", 0) == 0) {
      testsupport::removeTree(other);
    }
  }
};

TEST_F(OtherFileSystem, HardLinkAcrossFileSystemsFailsCleanly) {
  const std::string a = t / "a", b = other + "/b";
  writeFile(a, "content");
  writeFile(b, "content");
  // The dry run has to predict the same refusal as the real one. Neither may change the files,
  // which is why both passes and the symbolic link afterwards can use the same pair.
  for (bool dryRun : {true, false}) {
    Model m;
    m.add({a, b});
    m.select(b);
    LogCapture log;
    m.remover->run(RemovalMethod::HardLink, dryRun);
    EXPECT_EQ(m.outcome(b)->reason, removal::kNotSameFileSystem);
    EXPECT_FALSE(m.outcome(b)->removed());
    EXPECT_EQ(readFile(b), "content");
    EXPECT_TRUE(m.listed(b));
    if (!dryRun) {
      EXPECT_TRUE(log.has("erroring for file alising " + b + " with error not on the same file system"));
    }
  }
  // A symbolic link may cross.
  Model m;
  m.add({a, b});
  m.select(b);
  m.remover->run(RemovalMethod::SymLink);
  EXPECT_EQ(linkText(b), a);
}

TEST_F(OtherFileSystem, TrashOnAnotherMountStaysOnIt) {
  // In the fallback, other is only a folder inside /dev/shm, so the trash would belong at the top
  // of /dev/shm and the expected paths would not hold.
  if (!mounted) GTEST_SKIP() << "needs a mount of its own for its top folder";
  struct Case {
    const char* name;
    mode_t sharedTrash;  // 0: no $topdir/.Trash
    std::string trash;
  };
  const std::string uid = std::to_string(::getuid());
  const Case cases[] = {
      {"no shared trash", 0, ".Trash-" + uid},
      {"shared trash with the sticky bit", 01777, ".Trash/" + uid},
      {"shared trash without it is not trusted", 0777, ".Trash-" + uid},
  };
  for (const auto& c : cases) {
    // The first and third cases use the same trash folder and the same file name. A photo.jpg left
    // by the first would occupy the name that the third expects to get.
    testsupport::removeTree(other + "/.Trash");
    testsupport::removeTree(other + "/.Trash-" + uid);
    if (c.sharedTrash) {
      ASSERT_EQ(::mkdir((other + "/.Trash").c_str(), 0700), 0);
      // mkdir's mode is cut down by the umask, so the exact bits are set here. The sticky bit
      // decides the case: with 01777 the item goes to .Trash/<uid>, with 0777 to .Trash-<uid>.
      ASSERT_EQ(::chmod((other + "/.Trash").c_str(), c.sharedTrash), 0);
    }
    const std::string item = other + "/sub dir/photo.jpg";
    // Written again for each case, because the previous one moved the item away.
    writeFile(item, "bytes");
    const auto r = platform::systemTrash().moveToTrash(item);
    ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
    EXPECT_EQ(r.trashedPath, other + "/" + c.trash + "/files/photo.jpg") << c.name;
    EXPECT_EQ(readFile(r.trashedPath), "bytes");
    const std::string record = readFile(r.infoPath);
    // The newlines on both sides make this match a whole line, so an absolute path or an unescaped
    // space would not pass.
    EXPECT_NE(record.find("\nPath=sub%20dir/photo.jpg\n"), std::string::npos)
        << c.name << ": relative to the top of the mount\n" << record;
  }
}
