// twinsweep-scan over the kernel's pseudo file systems: nothing there is read,
// grouped or removed, so the run ends (a hang ends at the test's time limit).
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/PseudoFs.h"
#include "support/RunProgram.h"
#include "support/TestEnv.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;

constexpr int kNoMount = 99;

using ScanRun = testsupport::ProgramRun;

// `before` runs in the child first; its false result ends the child with kNoMount.
ScanRun scan(const std::vector<std::string>& args, const std::function<bool()>& before = {}) {
  return testsupport::runProgram(TWINSWEEP_SCAN_BINARY, args, [&] { return before && !before() ? kNoMount : 0; });
}

bool exists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}

}  // namespace

TEST(PseudoFileSystems, AreToldByTheirType) {
  for (const char* path : {"/proc", "/proc/self/status", "/sys", "/sys/kernel"}) {
    if (!exists(path)) continue;
    const int fd = open(path, O_PATH | O_CLOEXEC);
    EXPECT_TRUE(platform::isPseudoFileSystem(fd)) << path;
    close(fd);
    EXPECT_TRUE(platform::isPseudoFileSystemPath(path)) << path;
  }
  TempDir d;
  EXPECT_FALSE(platform::isPseudoFileSystemPath(d.path()));
}

TEST(PseudoFileSystems, ARemovalRunOverThemEndsAndChangesNothing) {
  TempDir d;
  for (const char* root : {"/proc", "/sys"}) {
    if (!exists(root)) continue;
    for (const char* depth : {"--subdirs", "--no-subdirs"}) {
      SCOPED_TRACE(std::string(root) + " " + depth);
      const ScanRun r = scan({"--config=" + d / "none.conf", "--min-size=0", depth, "--keep=oldest",
                              "--remove=delete", "--dry-run", "--json", root, root + std::string("/self/..")});
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_NE(r.out.find("\"groups\": []"), std::string::npos) << r.out.substr(0, 400);
    }
  }
}

TEST(PseudoFileSystems, AMountInsideAScannedTreeIsLeftOut) {
  TempDir d;
  testsupport::writeFile(d / "tree/a.dat", std::string(5000, 'a'));
  testsupport::writeFile(d / "tree/b.dat", std::string(5000, 'a'));
  testsupport::makeDirs(d / "tree/proc");
  testsupport::makeDirs(d / "tree/other/proc");
  const std::string p1 = d / "tree/proc", p2 = d / "tree/other/proc";
  // In a mount namespace of the child's own, so nothing outlives it.
  const ScanRun r = scan({"--config=" + d / "none.conf", "--min-size=0", "--json", d / "tree"}, [&] {
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("proc", p1.c_str(), "proc", 0, nullptr) == 0 && mount("proc", p2.c_str(), "proc", 0, nullptr) == 0;
  });
  if (r.status == kNoMount) GTEST_SKIP() << "cannot mount proc here (needs CAP_SYS_ADMIN)";
  ASSERT_EQ(r.status, 0) << r.err;
  // The two files group; the two equal proc mounts are neither read nor grouped.
  EXPECT_NE(r.out.find("a.dat"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("/proc"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"totalDuplicateCount\": 2"), std::string::npos) << r.out;
}
