#pragma once
// Real temporary trees turned into result groups, a host that records the
// closing calls, and the model invariants every removal must keep.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "engine/ScanState.h"
#include "platform/FileFacts.h"
#include "platform/Log.h"
#include "platform/Trash.h"
#include "removal/Remover.h"
#include "support/TestEnv.h"
#include "support/LogCapture.h"

using testsupport::LogCapture;

namespace removaltest {

using removal::RemovalMethod;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

inline constexpr RemovalMethod kAllMethods[] = {RemovalMethod::MoveToTrash, RemovalMethod::PermanentDelete,
                                                RemovalMethod::Alias, RemovalMethod::SymLink, RemovalMethod::HardLink};

inline std::string label(RemovalMethod m) { return removal::removalChoices()[static_cast<size_t>(m)].second; }

struct RecordingHost : removal::NullRemovalHost {
  std::vector<std::string> calls;
  void endSheet() override { calls.push_back("endSheet"); }
  void allDuplicatesRemoved() override { calls.push_back("allDuplicatesRemoved"); }
  void rebuildDisplayList() override { calls.push_back("rebuildDisplayList"); }
  void setToolbarState(int s) override { calls.push_back("toolbar " + std::to_string(s)); }
};

// Refuses the listed items (every item when the list is empty), as a trash
// on a full disk would, and trashes the others for real.
struct RefusingTrash : platform::Trash {
  std::set<std::string> refused;
  platform::TrashResult moveToTrash(const std::string& path) override {
    if (!refused.empty() && !refused.count(path)) return platform::systemTrash().moveToTrash(path);
    platform::TrashResult r;
    r.error = "the trash is full";
    return r;
  }
};


inline engine::FileIdentity identityOf(const std::string& path) {
  auto facts = platform::lstatFacts(path);
  return facts ? engine::FileIdentity::of(*facts) : engine::FileIdentity{};
}

// A group whose copies come in the order given (the first is the original),
// each seen as it is on disk now: the scan's view.
inline std::shared_ptr<engine::duplicates> groupOf(const std::vector<std::string>& paths, int64_t size) {
  auto g = std::make_shared<engine::duplicates>();
  for (size_t i = 0; i < paths.size(); ++i) {
    auto c = engine::duplicateFile::initWithURL(paths[i], 1000.0 + static_cast<double>(i));
    c->seen = identityOf(paths[i]);
    g->listAll.push_back(c);
  }
  g->sizeFile = size;
  g->original = paths.front();
  g->matchedBy = engine::MatchedBy::Content;
  return g;
}

// A state folder of the test's own: each test starts with an empty journal.
struct OwnStateFolder : ::testing::Test {
  TempDir state;
  void SetUp() override { setenv("XDG_STATE_HOME", state.path().c_str(), 1); }
  void TearDown() override { unsetenv("XDG_STATE_HOME"); }
};

// The scan state of a finished scan over the given groups.
struct Model {
  engine::ScanState state;
  RecordingHost host;
  std::unique_ptr<removal::Remover> remover;

  explicit Model(platform::Trash* trash = nullptr) {
    remover = trash ? std::make_unique<removal::Remover>(state, host, *trash)
                    : std::make_unique<removal::Remover>(state, host);
  }
  std::shared_ptr<engine::duplicates> add(const std::vector<std::string>& paths, int64_t size = 100) {
    auto g = groupOf(paths, size);
    state.duplicateMainArray.push_back(g);
    state.duplicateDisplayArray.push_back(g);
    state.counters.totalDuplicateCount += g->listAll.size();
    state.counters.wastedSpaceDuplicates += static_cast<uint64_t>(size) * g->listAll.size();
    return g;
  }
  void select(const std::string& path) {
    for (const auto& g : state.duplicateMainArray)
      for (const auto& c : g->listAll)
        if (c->urlFile == path) {
          state.duplicateSelectedArray.push_back(c);
          return;
        }
    ADD_FAILURE() << "no copy " << path;
  }
  bool listed(const std::string& path) const {
    for (const auto& g : state.duplicateMainArray)
      for (const auto& c : g->listAll)
        if (c->urlFile == path) return true;
    return false;
  }
  const removal::RemovalOutcome* outcome(const std::string& path) const {
    for (const auto& o : remover->outcomes())
      if (o.path == path) return &o;
    return nullptr;
  }
};

// What must hold after any removal: groups of two or more, the original
// first, counters equal to what the lists hold, the display list within the
// main list.
inline void expectInvariants(const engine::ScanState& s) {
  uint64_t copies = 0, bytes = 0;
  for (const auto& g : s.duplicateMainArray) {
    EXPECT_GE(g->listAll.size(), 2u);
    ASSERT_FALSE(g->listAll.empty());
    EXPECT_EQ(g->original, g->listAll.front()->urlFile);
    copies += g->listAll.size();
    bytes += static_cast<uint64_t>(g->sizeFile) * g->listAll.size();
  }
  EXPECT_EQ(s.counters.totalDuplicateCount.load(), copies);
  EXPECT_EQ(s.counters.wastedSpaceDuplicates.load(), bytes);
  for (const auto& g : s.duplicateDisplayArray)
    EXPECT_NE(std::find(s.duplicateMainArray.begin(), s.duplicateMainArray.end(), g), s.duplicateMainArray.end());
}

inline bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}
inline bool isSymlink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}
inline ino_t inodeOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}
// What a symbolic link holds, or "" for anything else.
inline std::string linkText(const std::string& path) {
  char buf[4096];
  const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
  return n < 0 ? std::string() : std::string(buf, static_cast<size_t>(n));
}
// Whether a folder holds an entry with the temporary marker in its name.
inline bool leftTemporaries(const std::string& folder) {
  bool found = false;
  DIR* dir = ::opendir(folder.c_str());
  while (const dirent* e = dir ? ::readdir(dir) : nullptr)
    found |= std::string(e->d_name).find(".twinsweep-") != std::string::npos;
  if (dir) ::closedir(dir);
  return found;
}

// Folders A and B alike, each with a file x ("one") and a file locked/y
// ("two"); B is selected and B/locked made read-only while `step` runs
// without root's file capabilities, so nothing in it can be unlinked.
// Returns what `step` returns.
inline int withLockedSubfolder(const TempDir& t, const std::function<int(Model&)>& step) {
  for (const char* top : {"A", "B"}) {
    writeFile(t / (std::string(top) + "/x"), "one");
    writeFile(t / (std::string(top) + "/locked/y"), "two");
  }
  if (::chmod((t / "B/locked").c_str(), 0555) != 0) {
    ADD_FAILURE() << "cannot lock " << t / "B/locked";
    return -1;
  }
  const int result = testsupport::runWithoutFileCapabilities([&] {
    Model m;
    m.add({t / "A", t / "B"});
    m.select(t / "B");
    return step(m);
  });
  ::chmod((t / "B/locked").c_str(), 0755);
  return result;
}

// Rewrites a file with other bytes of the same length and puts its
// modification time back: only a content check can tell.
inline void forgeSameSizeAndTime(const std::string& path) {
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  std::string bytes = testsupport::readFile(path);
  ASSERT_FALSE(bytes.empty());
  bytes[bytes.size() / 2] ^= 0x5a;
  testsupport::writeFile(path, bytes);
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

}  // namespace removaltest
