// Opening saved results, as File ▸ Open Results does it: the document read
// and parsed, then every copy looked at on disk again.
//
//   bench_results_file FILE.json    (the output of twinsweep-scan --json)
#include <chrono>
#include <cstdio>
#include <string>

#include "review/ResultsFile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.json\n", argv[0]);
    return 2;
  }
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); };
  auto start = Clock::now();
  std::string error;
  const auto doc = review::readResultsFile(argv[1], error);
  if (!doc) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const double read = seconds(start);
  start = Clock::now();
  const review::LoadedResults loaded = review::loadResults(*doc);
  const double load = seconds(start);
  std::printf("%zu groups kept (%zu dropped, %zu copies dropped): read and parsed %.3f s, looked at on disk %.3f s\n",
              loaded.groups.size(), loaded.droppedGroups, loaded.droppedCopies, read, load);
  return 0;
}
