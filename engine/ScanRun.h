#pragma once
// One scan, whichever flow asks for it: the thread it runs on, its stop
// token, its settings snapshot, the listed paths made absolute and exact,
// the walk, the grouping with its progress, and the group records. The
// result goes to the flow's completion step, which puts it into the lists on
// the main thread; the scan thread never touches them.
//
//   main thread            scan thread
//   start(job) ─────────▶  normalise → fillCandidateTable → groupCandidates
//                          → records → shared storage → job.finished(result)
//   stop() sets the token; every stage checks it and a stopped scan's
//   result holds no groups.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Records.h"
#include "engine/ScanCore.h"
#include "engine/ScanSettings.h"
#include "engine/ScanState.h"

namespace engine {

struct ScanResult {
  GroupList groups;     // empty when stopped or failed
  bool stopped = false;
  std::string failure;  // why the scan gave up (out of memory); empty when it did not
};

struct ScanJob {
  std::vector<std::string> items;  // as listed; the run normalises them
  std::shared_ptr<const PreferenceSnapshot> prefs;
  WalkOptions walk;
  ScanCounters* counters = nullptr;  // required
  // The record of one found group; default: duplicates::initWithURL with
  // the facts and birth times the scan read.
  std::function<std::shared_ptr<duplicates>(FoundGroup&&)> record;
  // On the scan thread: before the walk (with the normalised items), before
  // the grouping pass, once it knows its total, and last, with the result
  // (hand it to the main thread there).
  std::function<void(const std::vector<std::string>& items)> walkStarting;
  std::function<void()> groupingStarting;
  std::function<void()> groupingStarted;
  std::function<void(ScanResult&&)> finished;
};

// Listed items made absolute, lexically normal and spelled as on disk:
// removal reaches items without following links and by exact names.
std::vector<std::string> normalisedItems(const std::vector<std::string>& items);

// The scan itself, on the calling thread; stop may come from any thread.
ScanResult runScan(ScanJob& job, CandidateTable& table, const std::atomic<bool>& stop);

class ScanRun {
 public:
  ScanRun() = default;
  ~ScanRun();  // stops a running scan and joins its thread
  ScanRun(const ScanRun&) = delete;
  ScanRun& operator=(const ScanRun&) = delete;

  // Runs job on a thread of its own; joins the previous scan's thread first
  // (it has handed over by then).
  void start(ScanJob job);
  void stop() { stop_.store(true); }
  bool stopRequested() const { return stop_.load(); }
  const std::atomic<bool>& stopToken() const { return stop_; }
  // Blocks until the scan's thread has ended; not from that thread.
  void wait();
  // The running scan's snapshot (the last one's after it ended).
  std::shared_ptr<const PreferenceSnapshot> prefs() const { return prefs_; }
  CandidateTable& table() { return table_; }

 private:
  std::shared_ptr<const PreferenceSnapshot> prefs_;
  CandidateTable table_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace engine
