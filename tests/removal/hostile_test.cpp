// Removal against trees that change under it or were built to fool it:
// matches that rest on sizes, kept copies that went away, a second removal at
// the same time, writes between the check and the act, mounts, links put in
// place of folders, special files, long paths and names spelled twice. Each
// ends with every byte kept and the true reason given.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "RemovalFixture.h"
#include "engine/ScanEngine.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/RemovalLock.h"
#include "platform/UniqueFd.h"
#include "platform/UserDefaults.h"
#include "removal/ContentCheck.h"
#include "support/LockHolder.h"

using namespace removaltest;

namespace {

const RemovalMethod kFolderDestroying[] = {RemovalMethod::PermanentDelete, RemovalMethod::Alias,
                                           RemovalMethod::SymLink};


bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Runs the real scan over the items into the model; subfolders off gives the
// flat variant.
void scan(Model& m, const std::vector<std::string>& items, bool subfolders = true) {
  platform::MemoryUserDefaults defaults;
  engine::ScanSettings settings;
  engine::InlineScanHost host;
  engine::ScanEngine engine(settings, defaults, m.state, host);
  engine.setSnapshotAdjustment([subfolders](engine::PreferenceSnapshot& s) {
    s.nub = 0;
    s.checkSubDir = subfolders ? "y" : "n";
  });
  ASSERT_TRUE(engine.StartScan(items));
  engine.waitForScan();
  m.state.duplicateDisplayArray = m.state.duplicateMainArray;
}

void selectNewest(Model& m) {
  for (const auto& g : m.state.duplicateMainArray) m.state.duplicateSelectedArray.push_back(g->listAll.back());
}

// A bind mount undone before the tree holding it goes.
struct BindMount {
  std::string at;
  bool ok = false;
  BindMount(const std::string& from, const std::string& to) : at(to) {
    ok = ::mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) == 0;
  }
  ~BindMount() {
    if (ok) ::umount2(at.c_str(), MNT_DETACH);
  }
};

int makeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return -1;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;  // left open: a live socket
}

}  // namespace

// Two project folders that differ only inside a hidden folder, and two
// folders of one different file each listed without subfolders: their keys
// are byte totals. Every method compares them first, Trash included.
TEST(RemovalHostile, SizeMatchedGroupsAreComparedBeforeEveryMethod) {
  struct Case {
    const char* name;
    bool subfolders;
  };
  for (const Case c : {Case{"hidden folder", true}, Case{"flat folders", false}}) {
    for (RemovalMethod method : kAllMethods) {
      TempDir t;
      std::vector<std::string> items;
      if (c.subfolders) {
        for (const char* p : {"one", "two"}) {
          writeFile(t / (std::string(p) + "/src/main.c"), "int main() { return 0; }\n");
          writeFile(t / (std::string(p) + "/.settings/prefs"), std::string(200000, p[0]));
        }
        items = {t.path()};
      } else {
        writeFile(t / "Thesis/paper.pdf", std::string(150000, 't'));
        writeFile(t / "Taxes/return.pdf", std::string(150000, 'x'));
        items = {t / "Thesis", t / "Taxes"};
      }
      Model m;
      scan(m, items, c.subfolders);
      ASSERT_EQ(m.state.duplicateMainArray.size(), 1u) << c.name;
      const auto group = m.state.duplicateMainArray.front();
      EXPECT_EQ(group->matchedBy, engine::MatchedBy::Size) << c.name;
      selectNewest(m);
      const std::string copy = group->listAll.back()->urlFile;
      m.remover->run(method);
      const auto* o = m.outcome(copy);
      ASSERT_NE(o, nullptr);
      EXPECT_FALSE(o->removed()) << c.name << ", " << label(method);
      EXPECT_TRUE(startsWith(o->reason, removal::kContentsDiffer)) << c.name << ", " << label(method) << ": " << o->reason;
      EXPECT_TRUE(exists(copy)) << c.name << ", " << label(method);
      EXPECT_FALSE(isSymlink(copy));
      EXPECT_TRUE(m.listed(copy));
    }
  }
  // Equal after all: the comparison lets them go.
  TempDir t;
  writeFile(t / "Thesis/paper.pdf", std::string(150000, 't'));
  writeFile(t / "Taxes/paper.pdf", std::string(150000, 't'));
  Model m;
  scan(m, {t / "Thesis", t / "Taxes"}, false);
  ASSERT_EQ(m.state.duplicateMainArray.size(), 1u);
  selectNewest(m);
  m.remover->run(RemovalMethod::MoveToTrash);
  for (const auto& o : m.remover->outcomes()) EXPECT_TRUE(o.removed()) << o.reason;
}

TEST(RemovalHostile, GroupsOfDigestedFilesAreMarkedByContent) {
  TempDir t;
  writeFile(t / "A/x", "same");
  writeFile(t / "B/x", "same");
  writeFile(t / "a.txt", "other");
  writeFile(t / "b.txt", "other");
  Model m;
  scan(m, {t.path()});
  ASSERT_EQ(m.state.duplicateMainArray.size(), 2u);
  for (const auto& g : m.state.duplicateMainArray) EXPECT_EQ(g->matchedBy, engine::MatchedBy::Content) << g->original;
}

// The kept copy went away or changed after the scan: no method may take the
// last real copy, Trash included.
TEST(RemovalHostile, KeptCopyIsCheckedBeforeEveryMethod) {
  const std::vector<std::pair<const char*, void (*)(const std::string&)>> changes = {
      {"deleted", [](const std::string& p) { ::unlink(p.c_str()); }},
      {"truncated", [](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 3), 0); }},
      {"forged", [](const std::string& p) { forgeSameSizeAndTime(p); }},
      {"replaced by a link",
       [](const std::string& p) {
         ::unlink(p.c_str());
         ASSERT_EQ(::symlink("b", p.c_str()), 0);
       }},
  };
  for (const auto& [what, change] : changes) {
    for (RemovalMethod method : kAllMethods) {
      TempDir t;
      const std::string a = t / "a", b = t / "b";
      writeFile(a, "the only content");
      writeFile(b, "the only content");
      Model m;
      m.add({a, b});
      m.select(b);
      change(a);
      m.remover->run(method);
      const auto* o = m.outcome(b);
      const bool replacing = method == RemovalMethod::Alias || method == RemovalMethod::SymLink ||
                             method == RemovalMethod::HardLink;
      const std::string expected = replacing ? removal::kTargetChangedSinceScan : removal::kKeptChangedSinceScan;
      EXPECT_FALSE(o->removed()) << what << ", " << label(method);
      EXPECT_EQ(o->reason, expected) << what << ", " << label(method);
      EXPECT_EQ(readFile(b), "the only content") << what << ", " << label(method);
    }
  }
}

// While one removal runs (here: the lock held by another process), a
// second one changes nothing and says why.
TEST(RemovalHostile, OneRemovalAtATimeAcrossProcesses) {
  TempDir t;
  writeFile(t / "a", "same");
  writeFile(t / "b", "same");
  std::string whyNot;
  const std::string lockPath = platform::removalLockPath();
  testsupport::RemovalLockHolder holder;
  EXPECT_TRUE(holder.holds()) << "the other process takes the lock";

  EXPECT_EQ(platform::RemovalLock::tryAcquire(whyNot), nullptr);
  EXPECT_EQ(whyNot, "another removal is running");
  Model m;
  m.add({t / "a", t / "b"});
  m.select(t / "b");
  m.remover->run(RemovalMethod::PermanentDelete);
  EXPECT_EQ(m.remover->refusal(), "another removal is running");
  EXPECT_TRUE(m.remover->outcomes().empty());
  EXPECT_TRUE(exists(t / "b"));
  EXPECT_EQ(m.state.duplicateSelectedArray.size(), 1u) << "a refused run leaves the lists alone";

  holder.release();
  m.remover->run(RemovalMethod::PermanentDelete);
  EXPECT_TRUE(m.remover->refusal().empty());
  EXPECT_FALSE(exists(t / "b"));
  struct stat st;
  ASSERT_EQ(::lstat(lockPath.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST(RemovalHostile, LockIsSharedWithinAProcessAndRefusesAnImpostor) {
  std::string whyNot;
  {
    auto first = platform::RemovalLock::tryAcquire(whyNot);
    ASSERT_NE(first, nullptr) << whyNot;
    auto second = platform::RemovalLock::tryAcquire(whyNot);
    EXPECT_NE(second, nullptr) << "a caller holding it may run the remover";
    first.reset();
    // Still held for `second`: another process cannot take it.
    const pid_t child = ::fork();
    if (child == 0) {
      const int fd = ::open(platform::removalLockPath().c_str(), O_RDWR | O_CLOEXEC);
      _exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 ? 0 : 1);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // A link put where the lock file goes is not followed.
  const std::string path = platform::removalLockPath();
  ASSERT_EQ(::unlink(path.c_str()), 0);
  TempDir t;
  writeFile(t / "victim", "keep");
  ASSERT_EQ(::symlink((t / "victim").c_str(), path.c_str()), 0);
  EXPECT_EQ(platform::RemovalLock::tryAcquire(whyNot), nullptr);
  EXPECT_FALSE(whyNot.empty());
  EXPECT_EQ(readFile(t / "victim"), "keep");
  ::unlink(path.c_str());
}

// Written into a folder copy after it was compared: the new file is not
// deleted unchecked; the folder goes back under its name with it.
TEST(RemovalHostile, EntryWrittenIntoAFolderCopyDuringTheCheckStopsIt) {
  for (RemovalMethod method : kFolderDestroying) {
    TempDir t;
    writeFile(t / "A/big", std::string(100000, 'q'));
    writeFile(t / "B/big", std::string(100000, 'q'));
    Model m;
    m.add({t / "A", t / "B"});
    m.select(t / "B");
    std::string seenAt;
    m.remover->setBeforeActHook([&](const std::string& where) {
      seenAt = where;
      writeFile(where + "/new.txt", "written meanwhile");
    });
    m.remover->run(method);
    const auto* o = m.outcome(t / "B");
    EXPECT_FALSE(o->removed()) << label(method);
    EXPECT_TRUE(startsWith(o->reason, removal::kChangedSinceScan)) << label(method) << ": " << o->reason;
    EXPECT_NE(seenAt, t / "B") << "compared aside, out of reach";
    EXPECT_EQ(readFile(t / "B/new.txt"), "written meanwhile") << label(method);
    EXPECT_EQ(readFile(t / "B/big"), std::string(100000, 'q'));
    EXPECT_FALSE(exists(t / "B.Alise"));
    EXPECT_FALSE(leftTemporaries(t.path())) << label(method);
  }
}

// An edit in place after the byte comparison (same size, time put back)
// is seen by its change time: nothing is removed.
TEST(RemovalHostile, EditBetweenTheComparisonAndTheActIsRefused) {
  for (RemovalMethod method : kAllMethods) {
    for (bool folder : {false, true}) {
      TempDir t;
      const std::string a = folder ? t / "A" : t / "a", b = folder ? t / "B" : t / "b";
      const std::string aFile = folder ? a + "/f" : a, bFile = folder ? b + "/f" : b;
      writeFile(aFile, std::string(50000, 'e'));
      writeFile(bFile, std::string(50000, 'e'));
      Model m;
      m.add({a, b})->matchedBy = engine::MatchedBy::Size;  // compared by every method
      m.select(b);
      m.remover->setBeforeActHook([&](const std::string& where) {
        forgeSameSizeAndTime(folder ? where + "/f" : where);
      });
      m.remover->run(method);
      const auto* o = m.outcome(b);
      EXPECT_FALSE(o->removed()) << label(method) << (folder ? " folder" : " file");
      EXPECT_TRUE(startsWith(o->reason, removal::kChangedSinceScan) || startsWith(o->reason, "1 of 1 files"))
          << label(method) << (folder ? " folder: " : " file: ") << o->reason;
      EXPECT_NE(readFile(bFile), std::string(50000, 'e')) << "the edit is kept";
      EXPECT_FALSE(isSymlink(b));
    }
  }
}

// A bind mount of a kept folder's subfolder inside the copy shares its
// device number; the mount id tells it apart. Nothing is removed through it,
// and the trash does not take it.
TEST(RemovalHostile, MountInsideAFolderCopyIsNeverEntered) {
  for (RemovalMethod method : kAllMethods) {
    TempDir t;
    writeFile(t / "A/sub/precious", "kept data");
    writeFile(t / "A/top", "t");
    writeFile(t / "B/top", "t");
    testsupport::makeDirs(t / "B/sub");
    Model m;
    m.add({t / "A", t / "B"});
    BindMount bind(t / "A/sub", t / "B/sub");
    if (!bind.ok) GTEST_SKIP() << "bind mounts are not permitted here";
    m.select(t / "B");
    m.remover->run(method);
    const auto* o = m.outcome(t / "B");
    EXPECT_FALSE(o->removed()) << label(method);
    EXPECT_TRUE(o->reason.find("mount point") != std::string::npos) << label(method) << ": " << o->reason;
    EXPECT_EQ(readFile(t / "A/sub/precious"), "kept data") << label(method);
    EXPECT_TRUE(exists(t / "B/sub/precious")) << label(method) << ": the copy is back in its place";
  }
}

// A parent folder swapped for a link to the kept folder: before the run it
// stops the removal, during it the removal acts in the folder it checked.
TEST(RemovalHostile, ParentSwappedForALinkNeverReachesTheKeptCopy) {
  for (bool during : {false, true}) {
    TempDir t;
    writeFile(t / "kept/f", "data");
    writeFile(t / "P/f", "data");
    Model m;
    m.add({t / "kept/f", t / "P/f"});
    m.select(t / "P/f");
    auto swap = [&] {
      ASSERT_EQ(::rename((t / "P").c_str(), (t / "P.moved").c_str()), 0);
      ASSERT_EQ(::symlink((t / "kept").c_str(), (t / "P").c_str()), 0);
    };
    if (during) m.remover->setBeforeActHook([&](const std::string&) { swap(); });
    else swap();
    m.remover->run(RemovalMethod::PermanentDelete);
    EXPECT_EQ(readFile(t / "kept/f"), "data") << (during ? "during" : "before");
    const auto* o = m.outcome(t / "P/f");
    if (!during) {
      EXPECT_FALSE(o->removed());
      EXPECT_EQ(o->reason, removal::kChangedSinceScan);
      EXPECT_TRUE(exists(t / "P.moved/f"));
    } else {
      // The copy it checked went, in the folder that now holds it.
      EXPECT_TRUE(o->removed()) << o->reason;
      EXPECT_FALSE(exists(t / "P.moved/f"));
    }
  }
}

TEST(RemovalHostile, PathsLongerThanPathMaxAreRemoved) {
  TempDir t;
  writeFile(t / "kept", "deep");
  // Built through descriptors: the path itself cannot be opened.
  std::string deep = t.path();
  platform::UniqueFd at(::open(t.path().c_str(), O_RDONLY | O_DIRECTORY));
  const std::string part(200, 'd');
  while (deep.size() < PATH_MAX + 200) {
    ASSERT_EQ(::mkdirat(at.get(), part.c_str(), 0755), 0);
    at.reset(::openat(at.get(), part.c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_TRUE(at.valid());
    deep += "/" + part;
  }
  const int fd = ::openat(at.get(), "copy", O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "deep", 4), 4);
  ::close(fd);
  const std::string copy = deep + "/copy";
  Model m;
  auto g = m.add({t / "kept", t / "kept"});
  auto facts = platform::lstatFactsAt(at.get(), "copy");
  ASSERT_TRUE(facts);
  g->listAll[1]->urlFile = copy;
  g->listAll[1]->seen = engine::FileIdentity::of(*facts);
  m.select(copy);
  m.remover->run(RemovalMethod::PermanentDelete);
  const auto* o = m.outcome(copy);
  EXPECT_TRUE(o->removed()) << o->reason;
  EXPECT_FALSE(platform::lstatFactsAt(at.get(), "copy").has_value());
  EXPECT_EQ(readFile(t / "kept"), "deep");
  // The tree's own removal cannot take such paths either.
  at.reset();
  EXPECT_EQ(platform::removeTree(t / part), 0);
}

// A live socket pairs only with one of its own name; none is ever deleted.
TEST(RemovalHostile, SpecialFilesInFolderCopies) {
  TempDir t;
  writeFile(t / "A/f", "1");
  writeFile(t / "B/f", "1");
  const int s1 = makeSocket(t / "A/live.sock");
  const int s2 = makeSocket(t / "B/other.sock");
  if (s1 < 0 || s2 < 0) GTEST_SKIP() << "cannot make unix sockets here";
  for (RemovalMethod method : kAllMethods) {
    Model m;
    m.add({t / "A", t / "B"})->matchedBy = engine::MatchedBy::Size;
    m.select(t / "B");
    m.remover->run(method);
    const auto* o = m.outcome(t / "B");
    EXPECT_FALSE(o->removed()) << label(method);
    if (method == RemovalMethod::MoveToTrash) {
      EXPECT_TRUE(startsWith(o->reason, removal::kContentsDiffer)) << o->reason;
    } else {
      EXPECT_TRUE(o->reason.find("socket, FIFO or device") != std::string::npos) << label(method) << ": " << o->reason;
    }
    EXPECT_TRUE(exists(t / "B/other.sock")) << label(method);
    EXPECT_TRUE(exists(t / "B/f"));
  }
  ::close(s1);
  ::close(s2);
  // Same name, same kind: the trash may take it whole.
  ASSERT_EQ(::rename((t / "B/other.sock").c_str(), (t / "B/live.sock").c_str()), 0);
  Model m;
  m.add({t / "A", t / "B"})->matchedBy = engine::MatchedBy::Size;
  m.select(t / "B");
  m.remover->run(RemovalMethod::PermanentDelete);
  ASSERT_NE(m.outcome(t / "B"), nullptr);
  EXPECT_FALSE(m.outcome(t / "B")->removed()) << "never deleted";
  m.select(t / "B");
  m.remover->run(RemovalMethod::MoveToTrash);
  ASSERT_NE(m.outcome(t / "B"), nullptr);
  EXPECT_TRUE(m.outcome(t / "B")->removed()) << m.outcome(t / "B")->reason;
}

// A folder copy that cannot be deleted whole is found out before anything
// of it goes, put back, and the reason names the folder that stops it.
TEST(RemovalHostile, FolderThatCannotBeDeletedWholeIsLeftWhole) {
  TempDir t;
  const int bad = withLockedSubfolder(t, [&](Model& m) {
    m.remover->run(RemovalMethod::PermanentDelete);
    const auto* o = m.outcome(t / "B");
    int r = 0;
    if (!o || o->removed() || !startsWith(o->reason, "cannot delete " + t / "B/locked")) r |= 1;
    if (readFile(t / "B/locked/y") != "two" || readFile(t / "B/x") != "one") r |= 8;
    if (leftTemporaries(t.path())) r |= 16;
    return r;
  });
  EXPECT_EQ(bad, 0);
}

namespace {
// An ext4 image on a loop device, for what tmpfs cannot do (immutable files).
struct Ext4Mount {
  TempDir dir;
  std::string at = dir / "mnt", why;
  bool mounted = false;
  Ext4Mount() {
    testsupport::makeDirs(at);
    const std::string image = dir / "fs.img";
    if (std::system(("truncate -s 32M '" + image + "' && mkfs.ext4 -q -F '" + image + "' >/dev/null 2>&1").c_str()) != 0) {
      why = "mkfs.ext4 is not available";
      return;
    }
    if (std::system(("mount -o loop '" + image + "' '" + at + "' >/dev/null 2>&1").c_str()) != 0) {
      why = "loop mounts are not permitted here";
      return;
    }
    mounted = true;
  }
  ~Ext4Mount() {
    if (mounted) ::umount2(at.c_str(), MNT_DETACH);
  }
};
}  // namespace

// Deletion that fails part way (an immutable file deep inside): the copy goes
// back under its name with what is left, and the reason says so.
TEST(RemovalHostile, FolderDeletionThatFailsPartWayIsPutBackAndSaysWhatRemains) {
  for (RemovalMethod method : kFolderDestroying) {
    Ext4Mount fs;
    if (!fs.mounted) GTEST_SKIP() << fs.why;
    const std::string A = fs.at + "/A", B = fs.at + "/B";
    for (const auto& top : {A, B}) {
      writeFile(top + "/a", "1");
      writeFile(top + "/sub/z", "2");
    }
    if (std::system(("chattr +i '" + B + "/sub/z'").c_str()) != 0) GTEST_SKIP() << "chattr +i is not permitted";
    Model m;
    m.add({A, B});
    m.select(B);
    m.remover->run(method);
    const auto* o = m.outcome(B);
    EXPECT_FALSE(o->removed()) << label(method);
    EXPECT_NE(o->reason.find("only partly deleted (" + B + "/sub/z: "), std::string::npos) << label(method) << ": " << o->reason;
    EXPECT_NE(o->reason.find("what remains is back at " + B), std::string::npos) << o->reason;
    EXPECT_EQ(readFile(B + "/sub/z"), "2") << label(method);
    EXPECT_FALSE(isSymlink(B));
    EXPECT_FALSE(exists(B + ".Alise"));
    EXPECT_EQ(readFile(A + "/a"), "1");
    EXPECT_FALSE(leftTemporaries(fs.at));
    EXPECT_TRUE(m.listed(B));
    EXPECT_EQ(std::system(("chattr -i '" + B + "/sub/z'").c_str()), 0);
  }
}
