// twinsweep-scan only ever reads the file given to --config, and only when it
// is a regular file.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TestEnv.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

using ScanRun = testsupport::ProgramRun;

ScanRun scan(const std::vector<std::string>& args) { return testsupport::runProgram(TWINSWEEP_SCAN_BINARY, args); }

// lstat describes a link itself, so for link.conf and fifo-link the checks below watch the link
// and not its target. A failed lstat leaves the zeroed struct, so a missing path compares as zero
// before and after.
struct stat statOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st;
}

}  // namespace

TEST(CliConfigFile, IsReadNeverWrittenAndMustBeARegularFile) {
  TempDir d;
  writeFile(d / "tree/a", std::string(3000, 'x'));
  writeFile(d / "tree/b", std::string(3000, 'x'));
  // The count of 10 keeps the NUL inside the jpeg bytes; built from the literal alone, the string
  // would end after its first four bytes.
  const std::string text = "not settings at all\n[x]\n=y\n", jpeg = std::string("\xff\xd8\xff\xe0\0\x10JFIF", 10);
  writeFile(d / "notes.txt", text);
  writeFile(d / "photo.jpg", jpeg);
  writeFile(d / "target.conf", text);
  ASSERT_EQ(symlink((d / "target.conf").c_str(), (d / "link.conf").c_str()), 0);
  ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink((d / "fifo").c_str(), (d / "fifo-link").c_str()), 0);
  testsupport::makeDirs(d / "folder");
  // Making a device node needs privilege, so a failure here drops that one case and the rest of
  // the test still runs.
  const bool haveDevice = mknod((d / "null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;

  struct Case {
    std::string config;
    int status;
  };
  // Status 0 goes with a regular file, whatever its bytes, with a link to one, and with a path
  // that does not exist. The other kinds must be refused with 2, also when reached through a link.
  std::vector<Case> cases = {
      {d / "notes.txt", 0},         {d / "photo.jpg", 0}, {d / "link.conf", 0},
      {d / "missing/none.conf", 0}, {d / "fifo", 2},      {d / "fifo-link", 2},
      {d / "folder", 2},
  };
  // Larger than any settings file may be (sparse: no time spent writing it).
  {
    const int fd = open((d / "huge.conf").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(ftruncate(fd, off_t{1} << 30), 0);
    close(fd);
    cases.push_back({d / "huge.conf", 2});
  }
  // A device node of the test's own (a null device), not the machine's.
  if (haveDevice) cases.push_back({d / "null", 2});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    const struct stat before = statOf(c.config);
    // All cases scan the same pair of equal files, which is why the removal is only a dry run.
    const ScanRun r = scan({"--config=" + c.config, "--min-size=0", "--keep=oldest", "--remove=delete", "--dry-run",
                        d / "tree"});
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 2) {
      EXPECT_NE(r.err.find("--config"), std::string::npos) << r.err;
    }
    const struct stat after = statOf(c.config);
    // A new inode would show a file replaced by renaming another over it, which the content checks
    // after the loop cannot see.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  }
  EXPECT_EQ(readFile(d / "notes.txt"), text);
  EXPECT_EQ(readFile(d / "photo.jpg"), jpeg);
  EXPECT_EQ(readFile(d / "target.conf"), text);
  struct stat st {};
  EXPECT_NE(lstat((d / "missing").c_str(), &st), 0) << "a missing folder was made";
  EXPECT_TRUE(S_ISFIFO(statOf(d / "fifo").st_mode));
  if (haveDevice) {
    EXPECT_TRUE(S_ISCHR(statOf(d / "null").st_mode)) << "the device node was replaced";
  }
}
