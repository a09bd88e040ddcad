#pragma once
// The toolbar flow's face over ScanRun: one background scan at a time,
// feeding ScanState, with the main-thread steps delegated to a host (the GUI,
// or the command line inline).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ScanCore.h"
#include "engine/ScanRun.h"
#include "engine/ScanSettings.h"
#include "engine/ScanState.h"

namespace engine {

class ScanHost {
 public:
  virtual ~ScanHost() = default;
  // Runs step on the main thread and returns once it has run. The GUI posts a
  // blocking queued call to the GUI thread; the command line runs it inline.
  virtual void runOnMainThread(const std::function<void()>& step) = 0;

  // The hooks below are called from inside runOnMainThread.
  // Reset of the result view state (filter, sort, search) at scan start.
  virtual void resetViewState() = 0;
  virtual void groupingStartNotice() = 0;
  virtual void stopScanTimer() = 0;
  virtual void groupingEndNotice() = 0;
  // Start of the completion step: stop the feed timer, feed once more, full
  // indicator.
  virtual void completionWillFinish() = 0;
  // End of the completion step, after isScanRunning was cleared: toolbar state
  // 4 when groups were found, else 3. A stopped scan, or one that gave up
  // (ScanState::scanFailure), reports cancelled and no groups.
  virtual void completionDidFinish(bool foundGroups, bool cancelled) = 0;
  // The completion step's "size %@" and "dup %ld" lines show the menu
  // pipeline's wasted space (as a decimal byte count) and group entry count.
  virtual std::string classicSizeText() = 0;
  virtual int64_t classicDuplicateCount() = 0;
};

// A host whose main thread is the caller's and whose hooks do nothing (tests,
// the command line).
class InlineScanHost : public ScanHost {
 public:
  void runOnMainThread(const std::function<void()>& step) override { step(); }
  void resetViewState() override {}
  void groupingStartNotice() override {}
  void stopScanTimer() override {}
  void groupingEndNotice() override {}
  void completionWillFinish() override {}
  void completionDidFinish(bool, bool) override {}
  std::string classicSizeText() override { return "Zero KB"; }
  int64_t classicDuplicateCount() override { return 0; }
};

class ScanEngine {
 public:
  ScanEngine(ScanSettings& settings, platform::UserDefaults& defaults, ScanState& state, ScanHost& host);
  // Stops a running scan and joins its thread: do not destroy the engine on
  // the host's main thread while a scan may be waiting for that thread.
  ~ScanEngine();
  ScanEngine(const ScanEngine&) = delete;
  ScanEngine& operator=(const ScanEngine&) = delete;

  // Main thread. Refused (false) while a scan runs. Paths are made absolute and
  // lexically normal; the scan runs on a thread of its own.
  bool StartScan(const std::vector<std::string>& items);
  // Ends a running scan within a second; it leaves no groups behind, and its
  // completion step still runs on the main thread, reporting cancelled.
  // Returns at once.
  void StopScan();
  // Blocks until the current scan's thread has ended (command line, tests).
  // Call from a thread other than the host's main thread when the host posts
  // to it, else the scan would wait for it forever.
  void waitForScan();

  bool isScanRunning() const;

  // Applied to every scan's fresh snapshot after getAppSetting, for this
  // engine only; nothing is written back (the command line's options).
  void setSnapshotAdjustment(std::function<void(PreferenceSnapshot&)> adjust);
  // The content cache the next scans use when the preference allows one;
  // none (the default): the process's shared cache. Not during a scan.
  void setContentCache(std::shared_ptr<platform::ContentCache> cache);
  // The snapshot the current (or last) scan runs with.
  std::shared_ptr<const PreferenceSnapshot> scanSnapshot() const;
  // The candidate table; empty outside a scan.
  const CandidateTable& hashDic() const;

  // The named steps on the main thread: the start's reset, and the
  // completion step that puts the scan's groups into the lists (a stopped
  // or failed scan leaves none; ScanState::scanFailure says why it failed).
  // The scan itself is a ScanRun.
  void prepareForScannigDirectory();
  bool checkForWhiteList(const std::string& path) const;
  uint64_t fileSizeOf(const std::string& path) const;
  void AfterScanningDone();

  ScanState& state() { return state_; }
  ScanSettings& settings() { return settings_; }

 private:
  struct Impl;
  ScanSettings& settings_;
  platform::UserDefaults& defaults_;
  ScanState& state_;
  ScanHost& host_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
