#pragma once
// The menu-driven scan pipeline: the classic names over the engine's scan
// run (engine/ScanRun.h). The variants differ from the toolbar pipeline only by parameters
// (counting order of sub-folders, kept root nodes, the photo walk); the walk,
// the keys and the grouping are the engine's. Grouping always runs on the
// scan thread, never on the GUI thread.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "classic/ClassicModel.h"
#include "engine/ScanCore.h"
#include "engine/ScanRun.h"
#include "engine/ScanSettings.h"
#include "engine/ScanState.h"
#include "review/ResultList.h"

namespace classic {

// What the pipeline asks of the classic window. Every UI hook is called on
// the main thread (inside runOnMainThread or postToMainThread).
class ClassicHost {
 public:
  virtual ~ClassicHost() = default;
  // Runs step on the main thread and returns once it has run, or at once
  // without running it when the host is shutting down.
  virtual void runOnMainThread(const std::function<void()>& step) = 0;
  // Runs step on the main thread later, without waiting.
  virtual void postToMainThread(std::function<void()> step) = 0;

  virtual void SetToolBarBTNFor(const std::string& state) = 0;
  virtual void setStatusButtonEnabled(bool on) = 0;
  // refreshStatusTimer: the 0.01 s feed of the status popover.
  virtual void startRefreshTimer() = 0;
  // Stops it; answers whether it was still running.
  virtual bool stopRefreshTimer() = 0;
  // The status popover (setFlo may be called from the scan thread).
  virtual void setFlo(bool on) = 0;
  virtual void setScanningAnimated() = 0;
  virtual void setINFIProcessBarShow(bool hidden) = 0;
  virtual void setINFIProcessBarHide(bool hidden) = 0;
  virtual void statusSet() = 0;
  virtual void closein() = 0;
  // A photo scan replaces the listed folders: the folder table is emptied.
  virtual void folderListCleared() = 0;
  // The end of a scan that found no group: folder screen, status line and
  // toolbar as the end step leaves them.
  virtual void scanFoundNothing(const std::string& statusLine) = 0;
  // The end of a scan that found groups (the results wait for Show Results).
  virtual void scanFoundGroups() = 0;
  virtual void setUserNotification(const std::string& title, const std::string& subtitle,
                                   const std::string& informativeText) = 0;
};

// The notification text at the end of a scan.
std::string scanCompletedText(int64_t entries, int64_t wastedBytes);

class ClassicScanner {
 public:
  ClassicScanner(engine::ScanSettings& settings, platform::UserDefaults& defaults, engine::ScanState& state,
                 ClassicModel& model, ClassicHost& host, review::Scheduler& scheduler);
  ~ClassicScanner();  // stops a running scan and joins its thread
  ClassicScanner(const ClassicScanner&) = delete;
  ClassicScanner& operator=(const ClassicScanner&) = delete;

  std::vector<std::string> mainArray;  // the classic folder screen's items
  std::vector<std::string> PhotoDir;   // photo scan sources
  bool photoScan = false;

  // Main thread. False (nothing happens) while a scan runs.
  bool scanStart();
  bool scanUserAdded();  // photoScan = NO, then scanStart
  void PrepareForScan();
  bool isScanRunning() const { return state_.isScanRunning.load(); }
  // Blocks until the scan thread has ended (tests, command line); call it from
  // a thread other than the host's main thread when the host posts to it.
  void waitForScan();
  // Ends a running scan soon; it reports no groups.
  void stop();

  bool removeurl(const std::string& path) const;
  // The completion step, on the main thread: the scan's groups go into the
  // lists (none when it was stopped or gave up; scanFailure says why).
  void AfterScan(engine::ScanResult&& result);
  // The walk of each variant: the photo walk, the flat one when sub-folders
  // are not checked, else the deep one.
  static engine::WalkOptions walkOptions(bool photo, const engine::PreferenceSnapshot& prefs);

  // The candidate table of the running scan (AllFileFolderDic).
  engine::CandidateTable& AllFileFolderDic() { return run_.table(); }

 private:
  engine::ScanSettings& settings_;
  platform::UserDefaults& defaults_;
  engine::ScanState& state_;
  ClassicModel& model_;
  ClassicHost& host_;
  review::Scheduler& scheduler_;

  std::shared_ptr<const engine::PreferenceSnapshot> prefs_;
  uint64_t generation_ = 0;  // the delayed end of one scan never ends the next
  engine::ScanRun run_;      // last: its thread ends before the rest goes
};

// One photo scan with the classic grouping, start to end on the calling
// thread (the command line's --photos): the groups, entries oldest first;
// none once stop is set or when the scan gave up.
engine::ScanResult runPhotoScan(const engine::PreferenceSnapshot& prefs, const std::vector<std::string>& sources,
                               const std::atomic<bool>& stop, engine::ScanCounters* counters = nullptr);

}  // namespace classic
