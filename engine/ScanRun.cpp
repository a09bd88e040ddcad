/*
 * Takes one scan from the listed paths to finished group records, on a thread that ScanRun owns.
 * runScan fills the candidate table, groups it and builds the records, reporting through the job's
 * counters and callbacks. ScanRun lends it the table and the stop flag, so start joins the
 * previous thread before it touches either, and the destructor joins before they go.
 */
#include "engine/ScanRun.h"

#include <chrono>

#include "engine/Parallel.h"
#include "engine/SharedStorage.h"
#include "platform/ExactNames.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace engine {

namespace {
using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }
}  // namespace

std::vector<std::string> normalisedItems(const std::vector<std::string>& items) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const auto& p : items) out.push_back(platform::absoluteNormalPath(p));
  return platform::exactSpellings(out);
}

ScanResult runScan(ScanJob& job, CandidateTable& table, const std::atomic<bool>& stop) {
  // One set of threads for all the scan's steps.
  const detail::PoolScope pool;
  ScanCounters& counters = *job.counters;
  ScanResult result;
  const std::vector<std::string> items = normalisedItems(job.items);
  if (job.walkStarting) job.walkStarting(items);
  auto start = Clock::now();
  fillCandidateTable(items, *job.prefs, job.walk, counters, stop, table);
  platform::logf("scannig time %f", secondsSince(start));
  // A failure does not return early: groupingStarting still fires and the steps below still run,
  // and the groups are dropped at the end.
  result.failure = table.failure();
  if (job.groupingStarting) job.groupingStarting();

  start = Clock::now();
  GroupingProgress progress;
  progress.started = [&](uint64_t total) {
    counters.totalDuplicateCountFiles.store(static_cast<int64_t>(total), std::memory_order_relaxed);
    if (job.groupingStarted) job.groupingStarted();
  };
  progress.visited = [&](uint64_t visited) { counters.totalDuplicateCountTemp.store(visited, std::memory_order_relaxed); };
  progress.formed = [&](size_t members, int64_t size) {
    counters.totalDuplicateCount.fetch_add(members, std::memory_order_relaxed);
    counters.wastedSpaceDuplicates.fetch_add(static_cast<uint64_t>(size) * members, std::memory_order_relaxed);
  };
  // Paths first, then the table goes, then the records take over the paths.
  auto found = groupCandidates(table, job.prefs->nub, progress, stop);
  if (job.record) {
    result.groups.reserve(found.size());
    for (auto& g : found) {
      if (stop.load(std::memory_order_relaxed)) break;
      result.groups.push_back(job.record(std::move(g)));
    }
  } else {
    result.groups = makeGroupRecords(std::move(found), stop);
  }
  markSharedStorage(result.groups, &stop);
  // A finished scan has finished its writes too: they ran beside the
  // grouping and the records, and a process may end once it has the result.
  table.finishCacheWrites();
  // Read once, so that the flag and the groups agree: a stop that arrives after this line leaves
  // the result whole.
  result.stopped = stop.load();
  if (result.stopped || !result.failure.empty()) {
    // A stopped scan leaves nothing behind.
    result.groups.clear();
    // The formed callback has been adding to these while groups were found, so they go back to
    // zero to match the emptied list.
    counters.totalDuplicateCount.store(0);
    counters.wastedSpaceDuplicates.store(0);
  }
  platform::logf("duplicate time %f", secondsSince(start));
  return result;
}

ScanRun::~ScanRun() {
  // Set before the join, so that the wait lasts until the stages notice the flag and not for a
  // whole scan.
  stop_.store(true);
  wait();
}

void ScanRun::wait() {
  // A thread cannot join itself, so a call from the scan thread returns at once without waiting.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void ScanRun::start(ScanJob job) {
  wait();
  // Cleared only after the join; any earlier, a previous scan still winding down would miss its
  // stop and carry on.
  stop_.store(false);
  table_.clear();
  // Copied here because job is moved into the thread's lambda next.
  prefs_ = job.prefs;
  thread_ = std::thread([this, job = std::move(job)]() mutable {
    ScanResult result = runScan(job, table_, stop_);
    table_.clear();
    if (job.finished) job.finished(std::move(result));
  });
}

}  // namespace engine
