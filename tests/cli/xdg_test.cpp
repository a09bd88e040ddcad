// A relative XDG folder is ignored: the trash of a run started in a folder
// the user does not control is still the home trash.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Paths.h"
#include "support/TestEnv.h"

TEST(CliXdg, ARelativeDataHomeIsIgnored) {
  testsupport::TempDir d;
  testsupport::writeFile(d / "tree/a.dat", std::string(4000, 'q'));
  testsupport::waitForNextFileTime();
  testsupport::writeFile(d / "tree/b.dat", std::string(4000, 'q'));
  const std::string work = d / "work";
  testsupport::makeDirs(work);
  // The working folder and the environment are changed in a child, so the test process keeps its
  // own.
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (chdir(work.c_str()) != 0) _exit(126);
    // Taken relative to the working folder, this value would put the trash at work/share, the path
    // checked below.
    setenv("XDG_DATA_HOME", "share", 1);
    const std::vector<std::string> args{"--config=" + d / "none.conf", "--min-size=0", "--keep=oldest",
                                        "--remove=trash", d / "tree"};
    // The pointers refer to the strings in args, which must stay alive and unchanged until execv;
    // the list has to end with a null pointer.
    std::vector<char*> argv{const_cast<char*>(TWINSWEEP_SCAN_BINARY)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(TWINSWEEP_SCAN_BINARY, argv.data());
    // Reached only if execv fails; like 126 above, 127 fails the check for status 0.
    _exit(127);
  }
  int status = -1;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  struct stat st;
  EXPECT_NE(lstat((work + "/share").c_str(), &st), 0) << "a trash was made below the current folder";
  // b.dat was written later, so --keep=oldest makes it the one to go.
  EXPECT_NE(lstat((d / "tree/b.dat").c_str(), &st), 0);
  const std::string trashed = platform::homeFolder() + "/.local/share/Trash/files/b.dat";
  EXPECT_EQ(lstat(trashed.c_str(), &st), 0) << trashed;
  // The home trash lies outside d, so the entry is removed by hand. A b.dat left there could
  // satisfy the lstat check of a later run.
  unlink(trashed.c_str());
  unlink((platform::homeFolder() + "/.local/share/Trash/info/b.dat.trashinfo").c_str());
}
