// Trees that break naive walkers: depth far past PATH_MAX, FIFOs, link
// loops, unreadable items, names that are not UTF-8, files vanishing.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "ScanFixture.h"

using namespace enginetest;
using testsupport::makeDirs;
using testsupport::writeFile;

namespace {

constexpr int kDepth = 20000;

// R/c/c/.../c/x, built through descriptors since the path outgrows PATH_MAX.
void makeChain(const std::string& root, const std::string& bottomFile) {
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < kDepth; ++i) {
    ASSERT_EQ(mkdirat(fd, "c", 0755), 0);
    const int next = openat(fd, "c", O_RDONLY | O_DIRECTORY);
    close(fd);
    ASSERT_GE(next, 0);
    fd = next;
  }
  const int file = openat(fd, "x", O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(write(file, bottomFile.data(), bottomFile.size()), static_cast<ssize_t>(bottomFile.size()));
  close(file);
  close(fd);
}

// Lifts the chain one level at a time, so no path ever grows long.
void removeChain(const std::string& root) {
  const std::string top = root + "/c", lifted = root + "/.lifted";
  for (;;) {
    if (rename((top + "/c").c_str(), lifted.c_str()) != 0) {
      unlink((top + "/x").c_str());
      rmdir(top.c_str());
      return;
    }
    rmdir(top.c_str());
    rename(lifted.c_str(), top.c_str());
  }
}

}  // namespace

TEST(HardTree, DeepLoopedUnreadableAndUndecodableTreeScans) {
  ScanFixture f;
  const std::string R = f / "R";
  makeDirs(R);
  makeChain(R, "deep content");
  writeFile(R + "/top", "deep content");
  mkfifo((R + "/fifo").c_str(), 0644);
  symlink("loop", (R + "/loop").c_str());
  symlink("b", (R + "/a").c_str());
  symlink("a", (R + "/b").c_str());
  symlink("..", (R + "/up").c_str());
  const std::string latin1 = R + "/caf\xe9";
  writeFile(latin1, "same bytes");
  writeFile(R + "/other", "same bytes");
  writeFile(R + "/secret", "same bytes");
  writeFile(R + "/locked/inside", "same bytes");
  chmod((R + "/secret").c_str(), 0);
  chmod((R + "/locked").c_str(), 0);

  const int status = testsupport::runWithoutFileCapabilities([&] {
    f.scan({R, R + "/fifo", R + "/loop"});
    std::string bottom = "R";
    for (int i = 0; i < kDepth; ++i) bottom += "/c";
    const std::set<PathSet> want{{"R/top", bottom + "/x"},
                                 {"R/caf\xe9", "R/other"}};
    if (f.groupSet() != want) return 1;
    // The root, four files, the locked folder, every chain folder and the file at its bottom.
    if (f.total() != 1 + 4 + 1 + kDepth + 1) return 2;
    return 0;
  });
  EXPECT_EQ(status, 0);
  removeChain(R);
}

TEST(HardTree, FilesVanishingMidScan) {
  ScanFixture f;
  for (int d = 0; d < 40; ++d)
    for (int i = 0; i < 50; ++i)
      writeFile(f / ("R/d" + std::to_string(d) + "/f" + std::to_string(i)), std::string(20000 + i, 'v'));
  std::atomic<bool> go{false};
  std::thread remover([&] {
    while (!go.load()) std::this_thread::yield();
    for (int d = 0; d < 40; d += 2) testsupport::removeTree(f / ("R/d" + std::to_string(d)));
  });
  ASSERT_TRUE(f.engine.StartScan({f / "R"}));
  go.store(true);
  remover.join();
  f.engine.waitForScan();
  EXPECT_FALSE(f.engine.isScanRunning());
  // The folders nobody removed are equal and pair up, with each other and
  // with any removed one the walk read whole before it went; a folder read
  // in part compares nothing, its files only with files of the same content.
  const auto groups = f.groups();
  std::set<std::string> seen;
  bool survivorsTogether = false;
  for (const auto& g : groups) {
    EXPECT_GE(g.size(), 2u);
    const bool folders = g.begin()->find("/f") == std::string::npos;
    std::set<std::string> names;
    for (const auto& p : g) {
      EXPECT_TRUE(seen.insert(p).second) << p << " is in two groups";
      EXPECT_EQ(p.find("/f") == std::string::npos, folders) << "a folder and a file in one group";
      names.insert(p.substr(p.rfind('/') + 1));
    }
    if (!folders) {
      EXPECT_EQ(names.size(), 1u) << "files of different content in one group";
    }
    if (g.count("R/d1")) {
      survivorsTogether = true;
      for (int d = 1; d < 40; d += 2) EXPECT_EQ(g.count("R/d" + std::to_string(d)), 1u) << d;
    }
  }
  EXPECT_TRUE(survivorsTogether);
  for (const auto& line : f.quiet.lines())
    EXPECT_EQ(line.find(f / "R/"), std::string::npos) << "a vanished item is no failure: " << line;
}
