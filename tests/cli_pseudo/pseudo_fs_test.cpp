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
#include "support/TestEnv.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;

constexpr int kNoMount = 99;

struct ScanRun {
  int status = -1;
  std::string out, err;
};

// `before` runs in the child first; its false result ends the child with kNoMount.
ScanRun scan(const std::vector<std::string>& args, const std::function<bool()>& before = {}) {
  TempDir io;
  const std::string outPath = io / "out", errPath = io / "err";
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (before && !before()) _exit(kNoMount);
    std::vector<char*> argv{const_cast<char*>(TWINSWEEP_SCAN_BINARY)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(TWINSWEEP_SCAN_BINARY, argv.data());
    _exit(127);
  }
  ScanRun r;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
  r.out = readFile(outPath);
  r.err = readFile(errPath);
  return r;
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
