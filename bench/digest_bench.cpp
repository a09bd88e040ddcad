// Digest throughput on one core: the portable scalar MD5 of texts beside the
// lane digester at every width this processor runs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/Digest.h"
#include "platform/Md5Lanes.h"

namespace {

// One generator runs on through all the texts, so they differ from one another, and its fixed
// start gives the same bytes on every run.
std::vector<std::string> inputs(size_t count, size_t size) {
  std::vector<std::string> out(count, std::string(size, '\0'));
  unsigned x = 1;
  for (auto& s : out)
    for (char& c : s) c = static_cast<char>(x = x * 1103515245u + 12345u);
  return out;
}

void Scalar(benchmark::State& state) {
  const auto items = inputs(16, static_cast<size_t>(state.range(0)));
  for (auto _ : state)
    for (const auto& s : items) benchmark::DoNotOptimize(platform::md5Hex(s));
  // Each iteration digests every text once, so 16 texts of 4096 bytes count as 65536 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * items.size() * items[0].size()));
}

void Lanes(benchmark::State& state) {
  const auto items = inputs(64, static_cast<size_t>(state.range(0)));
  // The views point into items, which must stay alive and unchanged while the lanes read them.
  const std::vector<std::string_view> views(items.begin(), items.end());
  platform::Md5Lanes lanes(static_cast<unsigned>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(lanes.digests(views));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * items.size() * items[0].size()));
}

// Pairs each lane width with both sizes. The size goes first because Lanes reads it from range(0)
// and the width from range(1).
void laneArgs(benchmark::internal::Benchmark* b) {
  for (unsigned w : platform::md5LaneWidths())
    for (long size : {4096L, 1L << 20}) b->Args({size, static_cast<long>(w)});
}

}  // namespace

BENCHMARK(Scalar)->Arg(4096)->Arg(1 << 20);
BENCHMARK(Lanes)->Apply(laneArgs)->ArgNames({"bytes", "lanes"});
BENCHMARK_MAIN();
