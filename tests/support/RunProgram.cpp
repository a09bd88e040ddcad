/*
 * Forks, points the child's standard streams at /dev/null and two temporary files, and execs the
 * program. Files rather than pipes let the parent wait first and read afterwards, since a child
 * with much output cannot block on a full pipe.
 */
#include "support/RunProgram.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TestEnv.h"

namespace testsupport {

ProgramRun runProgram(const char* binary, const std::vector<std::string>& args, const std::function<int()>& inChild) {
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
    if (inChild)
      if (const int status = inChild()) _exit(status);
    std::vector<char*> argv{const_cast<char*>(binary)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary, argv.data());
    // Reached only when execv fails; 127 is also what a shell reports for a command it cannot
    // find.
    _exit(127);
  }
  ProgramRun r;
  int status = 0;
  // A child ended by a signal has no exit status, so status keeps its -1.
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
  r.out = readFile(outPath);
  r.err = readFile(errPath);
  return r;
}

int dropFileCapabilities() {
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
    if (prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) return 125;
  return 0;
}

}  // namespace testsupport
