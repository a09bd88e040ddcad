// The removal journal and undo on real trees, with the test's own trash and
// state folder: what comes back, what stays where it is and why.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "RemovalFixture.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "removal/Journal.h"
#include "removal/Undo.h"
#include "support/LockHolder.h"

using namespace removaltest;
using removal::Journal;

namespace {

// The tests share one path: removeCopies makes a real removal that writes the journal, the test
// may then disturb the tree, and undoLastRun works from the journal it is handed. Tests that need
// fresh files for each method or case use a TempDir of their own instead of `tree`.
struct Undo : OwnStateFolder {
  TempDir tree;

  Journal journal() const { return Journal::standard(); }

  // A group of equal files, the first kept; `removed` are selected and handled by `method`.
  void removeCopies(RemovalMethod method, const std::vector<std::string>& all, const std::vector<std::string>& removed) {
    // The model ends with this function, so a later undo can draw only on the journal and on what
    // stands on disk.
    Model m;
    m.add(all);
    for (const auto& p : removed) m.select(p);
    m.remover->run(method);
    for (const auto& p : removed) {
      const auto* o = m.outcome(p);
      // A fatal assertion returns from this helper only; the calling test goes on and may then
      // report follow-up failures. The first one printed names the path and the reason.
      ASSERT_TRUE(o && o->removed()) << p << ": " << (o ? o->reason : "no outcome");
    }
    EXPECT_EQ(m.remover->journalError(), "");
  }

  // The pointer leads into the report's own items, so the report must outlive it. A path that is
  // not listed gives a failure and null, so callers check the pointer before they use it.
  // ADD_FAILURE is used because the ASSERT macros cannot stand in a function that returns a value.
  const removal::UndoItem* itemFor(const removal::UndoReport& r, const std::string& path) {
    for (const auto& i : r.items)
      if (i.path == path) return &i;
    ADD_FAILURE() << "no undo item for " << path;
    return nullptr;
  }
};

// Nanoseconds since the epoch, of a symbolic link itself and not its target; -1 when the item
// cannot be read. A time of 1500000000 s gives 1500000000000000000.
int64_t mtimeOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mtim.tv_sec * 1000000000ll + st.st_mtim.tv_nsec : -1;
}

// Sets access and modification time alike, and on a symbolic link changes the link, not what it
// points to.
void setMtime(const std::string& path, time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

}  // namespace

TEST_F(Undo, TrashedCopiesComeBackAndEachUndoTakesTheRunBeforeIt) {
  // The byte 0xFF in b's name is not valid UTF-8, so b comes back only if the journal keeps names
  // byte for byte.
  const std::string a = tree / "a.txt", b = tree / "b \xff.txt", c = tree / "sub/c.txt";
  const std::string x = tree / "x.bin", y = tree / "y.bin";
  writeFile(a, "first group");
  writeFile(b, "first group");
  writeFile(c, "first group");
  // A time well in the past, so that a file merely written anew by the undo would show a different
  // one.
  setMtime(b, 1500000000);
  writeFile(x, "second group");
  writeFile(y, "second group");
  const int64_t bTime = mtimeOf(b);
  removeCopies(RemovalMethod::MoveToTrash, {a, b, c}, {b, c});
  removeCopies(RemovalMethod::MoveToTrash, {x, y}, {y});
  ASSERT_FALSE(exists(b) || exists(c) || exists(y));
  // Runs are read oldest first, so at(0) is the run that took b and c. Its entries are kept here
  // to look up their places in the trash after the undo.
  const auto entries = journal().read().at(0).entries;
  ASSERT_EQ(entries.size(), 2u);

  // The newest run first.
  auto first = removal::undoLastRun(journal());
  ASSERT_EQ(first.refused, "");
  EXPECT_EQ(first.method, RemovalMethod::MoveToTrash);
  ASSERT_EQ(first.items.size(), 1u);
  EXPECT_TRUE(first.allRestored());
  EXPECT_EQ(readFile(y), "second group");
  EXPECT_FALSE(exists(b));

  auto second = removal::undoLastRun(journal());
  ASSERT_TRUE(second.allRestored()) << (second.items.empty() ? second.refused : second.items[0].detail);
  EXPECT_EQ(readFile(b), "first group");
  EXPECT_EQ(readFile(c), "first group");
  EXPECT_EQ(mtimeOf(b), bTime);
  // Nothing of them is left in the trash, records included.
  for (const auto& e : entries) {
    EXPECT_EQ(e.trashInfo, platform::userDataFolder() + "/Trash/info/" + platform::lastPathComponent(e.trashEntry) + ".trashinfo");
    EXPECT_FALSE(exists(e.trashEntry) || exists(e.trashInfo)) << e.trashEntry;
  }

  EXPECT_FALSE(removal::hasUndoableRun(journal()));
  EXPECT_EQ(removal::undoLastRun(journal()).refused, "There is no removal to undo.");
  const auto runs = journal().read();
  ASSERT_EQ(runs.size(), 2u);
  // An undone run stays in the journal and is marked, not dropped. That mark is what lets the
  // second undo pass over the newest run and reach the one before it.
  EXPECT_TRUE(runs[0].undone && runs[1].undone);
  EXPECT_EQ(runs[0].restored, 2u);
}

TEST_F(Undo, ATakenPathOrAGoneFolderLeavesTheItemInTheTrash) {
  const std::string a = tree / "a", b = tree / "b", c = tree / "gone/c";
  for (const auto& p : {a, b, c}) writeFile(p, "same bytes");
  removeCopies(RemovalMethod::MoveToTrash, {a, b, c}, {b, c});
  const auto entries = journal().read().at(0).entries;
  ASSERT_EQ(entries.size(), 2u);
  // The two obstacles: b's path gets a new file, and c loses the folder it stood in. Undo may
  // neither overwrite the one nor recreate the other.
  writeFile(b, "a new file the user made");
  testsupport::removeTree(tree / "gone");

  const auto r = removal::undoLastRun(journal());
  // An empty `refused` says only that the run was taken up; whether each item came back is told by
  // the items themselves.
  ASSERT_EQ(r.refused, "");
  EXPECT_FALSE(r.allRestored());
  const auto* taken = itemFor(r, b);
  const auto* gone = itemFor(r, c);
  ASSERT_TRUE(taken && gone);
  EXPECT_FALSE(taken->restored);
  EXPECT_NE(taken->detail.find("another item now stands at its path; left in the Trash"), std::string::npos);
  EXPECT_FALSE(gone->restored);
  EXPECT_NE(gone->detail.find("is gone; left in the Trash"), std::string::npos) << gone->detail;
  EXPECT_FALSE(exists(tree / "gone"));  // not made anew
  EXPECT_EQ(readFile(b), "a new file the user made");
  // The trashed item and its record both have to survive a failed undo, or the item could no
  // longer be put back by other means.
  for (const auto& e : entries) {
    EXPECT_EQ(readFile(e.trashEntry), "same bytes");
    EXPECT_TRUE(exists(e.trashInfo));
  }
}

TEST_F(Undo, ALinkOrAliasBecomesAnIndependentCopyOfTheKeptBytes) {
  for (RemovalMethod method : {RemovalMethod::SymLink, RemovalMethod::HardLink, RemovalMethod::Alias}) {
    SCOPED_TRACE(removal::methodName(method));
    TempDir t;
    const std::string kept = t / "kept.jpg", copy = t / "copy.jpg";
    writeFile(kept, std::string(70000, 'k'));
    writeFile(copy, std::string(70000, 'k'));
    ::chmod(kept.c_str(), 0640);
    // Only the copy gets this old time, while only the kept file gets mode 0640. The checks below
    // expect both on the restored file: the mode of the file its bytes come from, and the time the
    // copy had before the run.
    setMtime(copy, 1400000000);
    removeCopies(method, {kept, copy}, {copy});

    const auto r = removal::undoLastRun(journal());
    ASSERT_EQ(r.items.size(), 1u) << r.refused;
    EXPECT_TRUE(r.items[0].restored) << r.items[0].detail;
    struct stat st;
    ASSERT_EQ(::lstat(copy.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // One link and an inode other than the kept file's show that the bytes were really copied;
    // after a hard link run both names shared one inode.
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_NE(st.st_ino, inodeOf(kept));
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1400000000);
    EXPECT_EQ(readFile(copy), std::string(70000, 'k'));
    EXPECT_FALSE(exists(copy + ".Alise"));
    // Nothing temporary is left beside it.
    size_t entries = 0;
    // The iterator lists names that begin with a dot too, so a hidden temporary item would raise
    // the count above the two files.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(t.path())) ++entries;
    EXPECT_EQ(entries, 2u);
  }
}

TEST_F(Undo, TheOldLinkThatCannotBeDeletedIsNamedInTheReport) {
  TempDir t;
  const std::string kept = t / "kept", copy = t / "copy";
  writeFile(kept, "bytes");
  writeFile(copy, "bytes");
  removeCopies(RemovalMethod::SymLink, {kept, copy}, {copy});
  const std::string stem = ".copy.twinsweep-";
  // The hook answers each call with an error number, or 0 to let it proceed. Only unlinkAt on
  // names that start with the stem fails, so the restored copy can still be put in place while the
  // old link cannot be deleted.
  platform::setFaultHook([&](std::string_view call, const std::string& name) {
    return call == "unlinkAt" && name.rfind(stem, 0) == 0 ? EBUSY : 0;
  });
  LogCapture log;
  const auto r = removal::undoLastRun(journal());
  // Taken out before any assertion can return early: the lambda refers to `stem`, which ends with
  // this test.
  platform::setFaultHook({});
  ASSERT_EQ(r.items.size(), 1u) << r.refused;
  const std::string& detail = r.items[0].detail;
  EXPECT_TRUE(r.items[0].restored) << detail;
  EXPECT_EQ(readFile(copy), "bytes");
  // The symbolic link swapped out stays under the temporary name the report gives.
  const std::string told = "; a temporary item was left at " + t.path() + "/" + stem;
  const size_t at = detail.find(told);
  ASSERT_NE(at, std::string::npos) << detail;
  const std::string busy = std::string(": ") + std::strerror(EBUSY);
  // Steps back from the end of the matched text to where the path begins. With the folder /tmp/t,
  // `told` is 54 long; taking off 16 for the stem, 6 for the folder and 1 for the slash leaves 31,
  // the length of the words before the path.
  const size_t pathStart = at + told.size() - stem.size() - t.path().size() - 1;
  // The path runs on past the stem by a part the test cannot foretell, so its end is found from
  // the back, by cutting off the error text that closes the detail.
  const std::string left = detail.substr(pathStart, detail.size() - busy.size() - pathStart);
  struct stat st;
  ASSERT_EQ(::lstat(left.c_str(), &st), 0) << left;
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  bool logged = false;
  for (const auto& line : log.lines()) logged |= line == "temporary item left at " + left + busy;
  EXPECT_TRUE(logged) << detail;
}

TEST_F(Undo, AFolderReplacedByLinksGetsItsOwnFilesBack) {
  for (RemovalMethod method : {RemovalMethod::SymLink, RemovalMethod::HardLink, RemovalMethod::Alias}) {
    SCOPED_TRACE(removal::methodName(method));
    TempDir t;
    const std::string kept = t / "kept", copy = t / "copy";
    for (const auto& root : {kept, copy}) {
      writeFile(root + "/one.txt", "one");
      writeFile(root + "/deep/two.txt", "two two");
      // The relative link inside each folder has to come back as a link, not as a copy of one.txt.
      ASSERT_EQ(::symlink("one.txt", (root + "/link").c_str()), 0);
    }
    removeCopies(method, {kept, copy}, {copy});

    const auto r = removal::undoLastRun(journal());
    ASSERT_EQ(r.items.size(), 1u) << r.refused;
    EXPECT_TRUE(r.items[0].restored) << r.items[0].detail;
    struct stat st;
    ASSERT_EQ(::lstat(copy.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(readFile(copy + "/deep/two.txt"), "two two");
    EXPECT_EQ(readFile(copy + "/one.txt"), "one");
    EXPECT_TRUE(isSymlink(copy + "/link"));
    EXPECT_NE(inodeOf(copy + "/one.txt"), inodeOf(kept + "/one.txt"));
    EXPECT_NE(inodeOf(copy + "/deep/two.txt"), inodeOf(kept + "/deep/two.txt"));
  }
}

// What may happen between the run and the undo, and what undo must then leave alone.
TEST_F(Undo, RefusesWhenTheKeptCopyOrTheLinkChangedSinceTheRun) {
  // `meanwhile` runs between the removal and the undo, and `reason` is a part of the detail
  // expected for the refused item.
  struct Case {
    const char* name;
    RemovalMethod method;
    std::function<void(const std::string& kept, const std::string& copy)> meanwhile;
    const char* reason;
  };
  const Case cases[] = {
      {"kept copy rewritten", RemovalMethod::SymLink,
       [](const std::string& kept, const std::string&) { writeFile(kept, "other bytes now"); },
       "changed since the removal"},
      {"kept copy rewritten through the hard link", RemovalMethod::HardLink,
       [](const std::string& kept, const std::string&) {
         // Appending writes into the existing inode, so the copy, a hard link to it, changes as
         // well. Comparing the two names would show no difference; only what the journal holds
         // about the kept file can reveal the change.
         std::ofstream(kept, std::ios::app) << "appended";
       },
       "changed since the removal"},
      {"kept copy gone", RemovalMethod::Alias,
       [](const std::string& kept, const std::string&) { ::unlink(kept.c_str()); }, "is gone"},
      {"link replaced by the user's file", RemovalMethod::SymLink,
       [](const std::string&, const std::string& copy) {
         ::unlink(copy.c_str());
         // The link is unlinked first, since a plain open for writing would follow it and change
         // the kept file instead.
         writeFile(copy, "mine");
       },
       "no longer the symbolic link"},
      {"alias path taken", RemovalMethod::Alias,
       [](const std::string&, const std::string& copy) { writeFile(copy, "mine"); }, "another item now stands"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    const std::string kept = t / "kept", copy = t / "copy";
    writeFile(kept, "equal bytes");
    writeFile(copy, "equal bytes");
    removeCopies(c.method, {kept, copy}, {copy});
    c.meanwhile(kept, copy);
    // Zeroed, as is `after`, because lstat fails and leaves them alone when nothing stands at the
    // path. The comparison then also proves that undo put nothing there.
    struct stat before {};
    ::lstat(copy.c_str(), &before);

    const auto r = removal::undoLastRun(journal());
    ASSERT_EQ(r.items.size(), 1u) << r.refused;
    EXPECT_FALSE(r.items[0].restored);
    EXPECT_NE(r.items[0].detail.find(c.reason), std::string::npos) << r.items[0].detail;
    struct stat after {};
    ::lstat(copy.c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mode, after.st_mode);
  }
}

TEST_F(Undo, PermanentDeletesAreListedAsNotUndoable) {
  const std::string a = tree / "a", b = tree / "b";
  writeFile(a, "bytes");
  writeFile(b, "bytes");
  removeCopies(RemovalMethod::PermanentDelete, {a, b}, {b});
  const auto runs = journal().read();
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_EQ(runs[0].entries.size(), 1u);
  EXPECT_EQ(runs[0].entries[0].path, b);
  EXPECT_EQ(runs[0].entries[0].now, removal::NowStands::Deleted);
  EXPECT_EQ(runs[0].entries[0].kept, a);
  // The run is journaled like others but offers nothing to take back, so undo gives the same
  // answer as when no run is left.
  EXPECT_EQ(runs[0].undoableCount(), 0u);
  EXPECT_FALSE(removal::hasUndoableRun(journal()));
  EXPECT_EQ(removal::undoLastRun(journal()).refused, "There is no removal to undo.");
}

TEST_F(Undo, AnotherRunHoldingTheLockRefusesTheUndoAndChangesNothing) {
  const std::string a = tree / "a", b = tree / "b";
  writeFile(a, "bytes");
  writeFile(b, "bytes");
  removeCopies(RemovalMethod::MoveToTrash, {a, b}, {b});
  testsupport::RemovalLockHolder holder;
  ASSERT_TRUE(holder.holds());

  const auto r = removal::undoLastRun(journal());
  holder.release();
  EXPECT_NE(r.refused.find("another removal is running"), std::string::npos) << r.refused;
  EXPECT_FALSE(exists(b));
  // A refused undo must not mark the run as undone, or the second attempt below would find nothing
  // to do.
  EXPECT_TRUE(removal::hasUndoableRun(journal()));
  EXPECT_TRUE(removal::undoLastRun(journal()).allRestored());
  EXPECT_TRUE(exists(b));
}

TEST_F(Undo, TornAndForeignLinesAreSkippedAndTheNextRecordStartsOnItsOwnLine) {
  const std::string a = tree / "a", b = tree / "b", c = tree / "c";
  for (const auto& p : {a, b, c}) writeFile(p, "bytes");
  removeCopies(RemovalMethod::MoveToTrash, {a, b}, {b});
  {
    std::ofstream out(journal().path(), std::ios::app | std::ios::binary);
    out << "not json at all\n{\"type\":\"item\",\"run\":\"nosuchrun\",\"method\":\"trash\",\"now\":\"trash\",\"path\":\"/x\"}\n";
    // This line has no newline at its end. If the next run were simply appended, its first record
    // would join the torn line and be lost with it, so the writer has to begin a new line first.
    out << "{\"type\":\"run\",\"run\":\"torn\",\"time\":1,\"meth";  // a crash mid-write
  }
  EXPECT_EQ(journal().read().size(), 1u);
  removeCopies(RemovalMethod::MoveToTrash, {a, c}, {c});
  const auto runs = journal().read();
  ASSERT_EQ(runs.size(), 2u) << readFile(journal().path());
  EXPECT_EQ(runs[1].entries.at(0).path, c);
  EXPECT_TRUE(removal::undoLastRun(journal()).allRestored());
  EXPECT_TRUE(exists(c));
  EXPECT_TRUE(removal::undoLastRun(journal()).allRestored());
  EXPECT_TRUE(exists(b));
}

TEST_F(Undo, OnlyTheJournalsLastPartIsReadAndKept) {
  const Journal small(journal().folder(), 4096);
  // The number goes into the id, the time and the path, so a run read back can be matched to the
  // one appended, and a first time above 0 proves that run0 was cut away.
  auto runOf = [](int n) {
    removal::JournalRun run;
    run.id = "run" + std::to_string(n);
    run.time = n;
    removal::JournalEntry e;
    e.path = "/some/where/a rather long name to fill the journal faster " + std::to_string(n);
    run.entries.push_back(e);
    return run;
  };
  for (int n = 0; n < 40; ++n) ASSERT_EQ(small.append(runOf(n)), "");
  struct stat st;
  ASSERT_EQ(::stat(small.path().c_str(), &st), 0);
  // The file may grow past the 4096 given as limit, but not beyond twice that, 8192 bytes.
  EXPECT_LE(st.st_size, 2 * 4096);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const auto runs = small.read();
  ASSERT_FALSE(runs.empty());
  EXPECT_GT(runs.front().time, 0);  // the oldest are gone
  EXPECT_EQ(runs.back().id, "run39");
  EXPECT_EQ(runs.back().entries.at(0).path, runOf(39).entries[0].path);
  // Every run read back is whole: the cut was made at a line start.
  for (const auto& r : runs) EXPECT_EQ(r.entries.size(), 1u) << r.id;
}

// A run large enough to be journaled in parts reads back whole, each line
// with its own copy and trash entry, in the run's order.
TEST_F(Undo, ALargeRunIsJournaledWholeAndInOrder) {
  const std::string kept = tree / "kept";
  writeFile(kept, "bytes");
  constexpr size_t kCopies = 20011;  // not a multiple of any part count
  std::vector<removal::RemovalOutcome> outcomes(kCopies);
  for (size_t i = 0; i < kCopies; ++i) {
    auto& o = outcomes[i];
    o.path = tree / ("copy " + std::to_string(i));
    // Fails 3, 10, 17 and so on: 2859 of the 20011, which leaves 17152 entries to be journaled.
    o.state = i % 7 != 3 ? removal::OutcomeState::Removed : removal::OutcomeState::Failed;  // the others stayed and are not journaled
    o.target = kept;
    o.trashEntry = "/trash/files/copy " + std::to_string(i);
  }
  const auto run = removal::journalRunFor(RemovalMethod::MoveToTrash, outcomes);
  ASSERT_EQ(journal().append(run), "");
  const auto runs = journal().read();
  ASSERT_EQ(runs.size(), 1u);
  const auto& entries = runs[0].entries;
  size_t next = 0;
  for (size_t i = 0; i < kCopies; ++i) {
    // `next` moves only for removed copies, so entries and outcomes drift apart: copy 4 is matched
    // with entry 3. The final comparison with the size catches surplus entries.
    if (!outcomes[i].removed()) continue;
    ASSERT_LT(next, entries.size());
    const auto& e = entries[next++];
    ASSERT_EQ(e.path, outcomes[i].path);
    EXPECT_EQ(e.trashEntry, outcomes[i].trashEntry);
    // The outcomes never set a record path; it is derived from the trash entry, by swapping files
    // for info and adding the ending.
    EXPECT_EQ(e.trashInfo, "/trash/info/copy " + std::to_string(i) + ".trashinfo");
    EXPECT_EQ(e.kept, kept);
    // Facts can be known only for a file that exists, which is why `kept` is really written while
    // the copies are mere names.
    EXPECT_TRUE(e.keptFacts.known);
  }
  EXPECT_EQ(next, entries.size());
}

TEST_F(Undo, AJournalThatCannotBeWrittenDoesNotFailTheRemoval) {
  // A regular file in the folder's place stops even root from making anything below it, which
  // withdrawn permissions would not.
  writeFile(state / "blocked", "a file where the folder would be");
  setenv("XDG_STATE_HOME", (state / "blocked").c_str(), 1);
  const std::string a = tree / "a", b = tree / "b";
  writeFile(a, "bytes");
  writeFile(b, "bytes");
  // removeCopies is not used here, as it expects an empty journal error. The removal has to
  // succeed and report the journal's trouble separately.
  Model m;
  m.add({a, b});
  m.select(b);
  m.remover->run(RemovalMethod::MoveToTrash);
  ASSERT_TRUE(m.outcome(b) && m.outcome(b)->removed());
  EXPECT_NE(m.remover->journalError().find("cannot make"), std::string::npos) << m.remover->journalError();
  EXPECT_FALSE(exists(b));
}

TEST(UndoJournal, ARelativeStateFolderIsIgnored) {
  // A relative value would make the journal's place depend on the working directory, so the
  // default below the home folder is used instead; an absolute one is taken as it is.
  setenv("XDG_STATE_HOME", "relative/state", 1);
  EXPECT_EQ(Journal::defaultFolder(), platform::homeFolder() + "/.local/state/Twinsweep");
  setenv("XDG_STATE_HOME", "/abs/state", 1);
  EXPECT_EQ(Journal::defaultFolder(), "/abs/state/Twinsweep");
  unsetenv("XDG_STATE_HOME");
}
