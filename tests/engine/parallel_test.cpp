// The pool helpers the scan's passes share: every index run once, and a
// sort split over the pool that ends as the plain sort does.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "engine/Parallel.h"

namespace {

using engine::detail::parallelFor;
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
  // their position as the grouping does. Sorted and reversed input put the
  // sampled cuts at the ends of their ranges' values.
  std::mt19937 random(7);
  std::vector<std::pair<uint32_t, uint32_t>> shuffled(600'000);
  for (uint32_t i = 0; i < shuffled.size(); ++i) shuffled[i] = {static_cast<uint32_t>(random() % 5000), i};
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  auto want = shuffled;
  std::sort(want.begin(), want.end());
  const auto reversed = std::vector(want.rbegin(), want.rend());
  // One key for all but a few: every cut falls inside one run of it.
  auto nearlyOne = shuffled;
  for (auto& item : nearlyOne) item.first = item.second % 1000 == 0 ? item.second : 1;
  auto nearlyOneSorted = nearlyOne;
  std::sort(nearlyOneSorted.begin(), nearlyOneSorted.end());
  const struct {
    const char* name;
    const std::vector<std::pair<uint32_t, uint32_t>>& items;
    const std::vector<std::pair<uint32_t, uint32_t>>& sorted;
  } cases[] = {{"shuffled", shuffled, want}, {"sorted", want, want}, {"reversed", reversed, want},
               {"nearly one key", nearlyOne, nearlyOneSorted}};
  for (const auto& c : cases)
    for (unsigned threads : {1u, 2u, 3u, 8u, 15u}) {
      auto got = c.items;
      parallelSort(got.begin(), got.end(), threads, std::less<>(), 1 << 14);
      ASSERT_EQ(got, c.sorted) << c.name << ", " << threads << " threads";
    }
}

TEST(Parallel, StepsFromSeveralThreadsAndFromInsideAStepShareThePool) {
  // Two callers at once, each step starting steps of its own on the pooled
  // threads, and each index still waiting on the others of its step: a pool
  // that lent a step fewer threads than asked, or lost a ticket, hangs here.
  constexpr size_t kOuter = 6, kInner = 200;
  auto scan = [](std::vector<std::atomic<int>>& runs) {
    std::atomic<size_t> arrived{0};
    parallelFor(kOuter, kOuter, [&](size_t o) {
      arrived.fetch_add(1);
      while (arrived.load() < kOuter) std::this_thread::yield();
      parallelFor(kInner, 3, [&](size_t i) { runs[o * kInner + i].fetch_add(1); });
    });
  };
  for (int round = 0; round < 20; ++round) {
    std::vector<std::atomic<int>> a(kOuter * kInner), b(kOuter * kInner);
    std::thread other([&] { scan(b); });
    scan(a);
    other.join();
    for (size_t i = 0; i < a.size(); ++i) {
      ASSERT_EQ(a[i].load(), 1) << "round " << round << " i=" << i;
      ASSERT_EQ(b[i].load(), 1) << "round " << round << " i=" << i;
    }
  }
}

size_t threadsNow() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// A joined thread may linger in /proc for a moment after it is gone: the
// count once it has held for 50 ms.
size_t settledThreads() {
  size_t n = threadsNow();
  for (int same = 0, wait = 0; same < 5 && wait < 500; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const size_t now = threadsNow();
    same = now == n ? same + 1 : 0;
    n = now;
  }
  return n;
}

TEST(Parallel, ThePoolKeepsItsThreadsForAScopeAndEndsThemAfter) {
  // Kept threads would make every later fork a fork of a threaded process.
  // A thread first, so that one a sanitizer starts with the first is counted
  // in before.
  std::thread([] {}).join();
  const size_t before = settledThreads();
  {
    engine::detail::PoolScope scope;
    for (int step = 0; step < 3; ++step) parallelFor(4, 4, [](size_t) {});
    EXPECT_EQ(threadsNow(), before + 3);
  }
  for (int wait = 0; wait < 500 && threadsNow() != before; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(threadsNow(), before);
}

}  // namespace
