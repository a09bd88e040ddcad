// twinsweep-scan's removal against what it must not do: act while another
// removal runs, or trust a match that rests on sizes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/RemovalLock.h"
#include "support/RunProgram.h"
#include "support/TestEnv.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

using ScanRun = testsupport::ProgramRun;

ScanRun scan(const std::vector<std::string>& args) { return testsupport::runProgram(TWINSWEEP_SCAN_BINARY, args); }

// lstat makes a symlink count as existing even when its target is gone.
bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

TEST(CliRemovalGuard, AnotherRemovalRunningStopsTheRemovalWithStatusOne) {
  TempDir t;
  writeFile(t / "a.bin", std::string(5000, 'a'));
  writeFile(t / "b.bin", std::string(5000, 'a'));
  std::string whyNot;
  // The lock is taken in the test's own process and must stay held until the first run has ended;
  // a null result leaves the reason in whyNot.
  auto held = platform::RemovalLock::tryAcquire(whyNot);
  ASSERT_NE(held, nullptr) << whyNot;
  const ScanRun r = scan({"--config=" + t / "none.conf", "--min-size=0", "--keep=oldest", "--remove=delete", t.path()});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("another removal is running"), std::string::npos) << r.err;
  EXPECT_TRUE(exists(t / "a.bin") && exists(t / "b.bin"));
  // The second run has the same arguments, so its success shows that the held lock alone stopped
  // the first.
  held.reset();
  const ScanRun again = scan({"--config=" + t / "none.conf", "--min-size=0", "--keep=oldest", "--remove=delete", t.path()});
  EXPECT_EQ(again.status, 0) << again.err;
  // Exactly one copy may be left. No wait separates the two writes, so which one is the oldest is
  // left open.
  EXPECT_NE(exists(t / "a.bin"), exists(t / "b.bin"));
}

// Folders listed without subfolders match by their byte totals only: the
// report says so, and the trash refuses the one that differs.
TEST(CliRemovalGuard, SizeMatchesAreReportedAndProvenBeforeTheTrash) {
  TempDir t;
  writeFile(t / "Thesis/paper.pdf", std::string(150000, 't'));
  // The pause gives Thesis an earlier time than Taxes, so that --keep=oldest has a clear original;
  // the later pause does the same for one.txt and two.txt.
  testsupport::waitForNextFileTime();
  writeFile(t / "Taxes/return.pdf", std::string(150000, 'x'));
  writeFile(t / "one.txt", std::string(6000, 'o'));
  testsupport::waitForNextFileTime();
  writeFile(t / "two.txt", std::string(6000, 'o'));
  const ScanRun r = scan({"--config=" + t / "none.conf", "--min-size=0", "--no-subdirs", "--json", "--keep=oldest",
                      "--remove=trash", t / "Thesis", t / "Taxes", t / "one.txt", t / "two.txt"});
  // One refused item is enough for status 1, although two.txt is removed in the same run.
  EXPECT_EQ(r.status, 1) << r.err;
  const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
  const QJsonArray groups = doc["groups"].toArray();
  ASSERT_EQ(groups.size(), 2) << r.out;
  for (const auto& g : groups) {
    const QJsonObject group = g.toObject();
    // The group order is not relied on: the original's name tells the folder pair, matched by
    // size, from the file pair, matched by content.
    const bool folders = group["original"].toString().endsWith("Thesis");
    EXPECT_EQ(group["matchedBy"].toString(), folders ? "size" : "content") << r.out;
  }
  ASSERT_EQ(doc["failed"].toArray().size(), 1) << r.out;
  EXPECT_TRUE(doc["failed"].toArray()[0].toObject()["reason"].toString().startsWith("contents differ from the kept copy"))
      << r.out;
  EXPECT_TRUE(exists(t / "Taxes/return.pdf"));
  EXPECT_FALSE(exists(t / "two.txt"));
}

// Two runs at once over the same pair, each keeping the other copy: one
// copy always stays, a real file with its bytes.
TEST(CliRemovalGuard, TwoRunsAtOnceNeverTakeBothCopies) {
  for (const char* method : {"delete", "symlink", "trash"}) {
    SCOPED_TRACE(method);
    TempDir t;
    const std::string payload(2 << 20, 'p');
    writeFile(t / "a.bin", payload);
    testsupport::waitForNextFileTime();
    writeFile(t / "b.bin", payload);
    std::vector<pid_t> runs;
    // a.bin is the older file, so the first run wants to remove b.bin and the second a.bin.
    // Without a guard between them, both could go.
    for (const char* keep : {"--keep=oldest", "--keep=newest"}) {
      const pid_t pid = fork();
      if (pid == 0) {
        const ScanRun r = scan({"--config=" + t / "none.conf", "--min-size=0", keep,
                                std::string("--remove=") + method, t / "a.bin", t / "b.bin"});
        // _exit runs no destructors, so the child's copy of t is not torn down while the other run
        // still works in that folder. Statuses 0 and 1 both become 0, as the run that loses the
        // race may fail; anything else becomes 3.
        _exit(r.status == 0 || r.status == 1 ? 0 : 3);
      }
      runs.push_back(pid);
    }
    for (pid_t pid : runs) {
      // If waitpid fails, -1 stays in status, and that does not read as a normal exit.
      int status = -1;
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no crash, exit 0 or 1";
    }
    int realCopies = 0;
    for (const char* name : {"a.bin", "b.bin"}) {
      struct stat st;
      // lstat keeps a symlink to the other copy from counting as a real one, and the byte
      // comparison rules out a truncated file.
      if (lstat((t / name).c_str(), &st) == 0 && S_ISREG(st.st_mode) && readFile(t / name) == payload) ++realCopies;
    }
    EXPECT_GE(realCopies, 1);
  }
}
