#pragma once
// Runs a built program in a child process as a user would from a shell: stdin
// empty, stdout and stderr captured, and how it exited.
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct ProgramRun {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

// `inChild` runs in the child just before the exec; a non-zero answer ends
// the child with that status instead.
ProgramRun runProgram(const char* binary, const std::vector<std::string>& args,
                      const std::function<int()>& inChild = {});

// An `inChild` step: drops the capabilities that let root ignore file
// permissions from the bounding set, so the exec does not give them back.
int dropFileCapabilities();

}  // namespace testsupport
