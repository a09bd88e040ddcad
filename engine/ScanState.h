#pragma once
// The scan state every flow shares: counters read across threads, and the
// result lists, which hold groups and copies by reference.
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/Records.h"
#include "engine/Selection.h"

namespace engine {

struct ScanCounters {
  // Written by the scan, read by the progress feed; relaxed order is enough.
  std::atomic<int64_t> totalCount{0};
  std::atomic<uint64_t> totalDuplicateCount{0};
  std::atomic<uint64_t> wastedSpaceDuplicates{0};
  std::atomic<int64_t> totalDuplicateCountFiles{0};
  std::atomic<uint64_t> totalDuplicateCountTemp{0};
  // Hashing progress: bytes to read in full digests, and bytes read so far.
  std::atomic<uint64_t> bytesToHash{0};
  std::atomic<uint64_t> bytesHashed{0};
  // Files whose content facts the content cache answered, and did not.
  std::atomic<uint64_t> cacheHits{0};
  std::atomic<uint64_t> cacheMisses{0};
  // The last scan of the same tree, with the same settings, gave the result.
  std::atomic<bool> resultReused{false};

  void reset() {
    resultReused.store(false, std::memory_order_relaxed);
    for (auto* c : {&totalCount, &totalDuplicateCountFiles}) c->store(0, std::memory_order_relaxed);
    for (auto* c : {&totalDuplicateCount, &wastedSpaceDuplicates, &totalDuplicateCountTemp, &bytesToHash, &bytesHashed,
                   &cacheHits, &cacheMisses})
      c->store(0, std::memory_order_relaxed);
  }
};

struct ScanState {
  std::atomic<bool> isScanRunning{false};
  ScanCounters counters;
  GroupList duplicateMainArray;     // groups in the order the grouping formed them
  GroupList duplicateDisplayArray;  // what the results screen shows
  Selection duplicateSelectedArray; // copies chosen for removal, in the order chosen
  std::string scanFailure;          // why the last scan gave up; set by its completion step
};

}  // namespace engine
