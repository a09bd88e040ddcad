// The pool helpers the scan's passes share: every index run once, and a
// sort split over the pool that ends as the plain sort does.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <vector>

#include "engine/Parallel.h"

namespace {

using engine::detail::parallelForBlocks;
using engine::detail::parallelSort;

TEST(Parallel, BlocksRunEveryIndexOnce) {
  // Sizes around the block: none, less than one, exact multiples, a tail.
  for (size_t n : {0u, 1u, 63u, 64u, 65u, 1000u}) {
    std::vector<std::atomic<int>> runs(n);
    parallelForBlocks(n, 64, 4, [&](size_t i) { runs[i].fetch_add(1); });
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(runs[i].load(), 1) << "n=" << n << " i=" << i;
  }
}

TEST(Parallel, SortMatchesThePlainSortWhateverTheSplit) {
  // Large enough to be split into parts; many equal keys, told apart by
  // their position as the grouping does.
  std::mt19937 random(7);
  std::vector<std::pair<uint32_t, uint32_t>> items(600'000);
  for (uint32_t i = 0; i < items.size(); ++i) items[i] = {static_cast<uint32_t>(random() % 5000), i};
  std::shuffle(items.begin(), items.end(), random);
  auto want = items;
  std::sort(want.begin(), want.end());
  for (unsigned threads : {1u, 2u, 3u, 8u}) {
    auto got = items;
    parallelSort(got.begin(), got.end(), threads, std::less<>());
    ASSERT_EQ(got, want) << threads << " threads";
  }
}

}  // namespace
