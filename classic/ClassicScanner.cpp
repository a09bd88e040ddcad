/*
 * Runs a classic scan from the start request to the filled result lists. Starting resets the
 * shared state, takes a settings snapshot and hands the engine a job whose callbacks report back
 * through the host. The finished result crosses to the main thread, where the lists, type list and
 * notification are produced. The running flag in the shared state blocks a second start, and a
 * generation number ties the delayed release of that flag to its own scan. A separate function
 * runs a photo scan without any screen.
 */
#include "classic/ClassicScanner.h"


#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <memory>

#include "platform/Log.h"
#include "platform/Paths.h"
#include "review/SizeFormat.h"

namespace classic {
namespace {

double secondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Moves the path strings out of the found group, so its paths must not be read afterwards. The
// seen identities and creation times go along in the same order as the paths, and the match method
// is set last because the record builder does not take it.
std::shared_ptr<engine::duplicates> classicRecord(engine::FoundGroup&& g) {
  auto group = makeGroupRecord(std::vector<std::string>(std::make_move_iterator(g.paths.begin()),
                                                        std::make_move_iterator(g.paths.end())),
                               g.size, g.seen, g.created);
  group->matchedBy = g.matchedBy;
  return group;
}

}  // namespace

// English unless the program installed a translation.
std::string translated(const char* text) { return QCoreApplication::translate("classic", text).toStdString(); }

// With 3 entries the text reads "3 duplicates(", then the size, then ") found"; with 1 it uses
// "duplicate". A translation of the format must keep the three conversions in this order and of
// these types. Text beyond 159 bytes is cut off.
std::string scanCompletedText(int64_t entries, int64_t wastedBytes) {
  if (entries == 0) return translated(QT_TRANSLATE_NOOP("classic", "No duplicate files found in selected directory"));
  char buf[160];
  std::snprintf(buf, sizeof buf, translated(QT_TRANSLATE_NOOP("classic", "%ld %s(%s) found")).c_str(),
                static_cast<long>(entries),
                translated(entries == 1 ? QT_TRANSLATE_NOOP("classic", "duplicate") : QT_TRANSLATE_NOOP("classic", "duplicates"))
                    .c_str(),
                review::stringFromByteCount(wastedBytes, review::ByteCountStyle::Decimal).c_str());
  return buf;
}

ClassicScanner::ClassicScanner(engine::ScanSettings& settings, platform::UserDefaults& defaults,
                               engine::ScanState& state, ClassicModel& model, ClassicHost& host,
                               review::Scheduler& scheduler)
    : settings_(settings), defaults_(defaults), state_(state), model_(model), host_(host), scheduler_(scheduler) {}

ClassicScanner::~ClassicScanner() { run_.stop(); }

void ClassicScanner::stop() { run_.stop(); }

void ClassicScanner::waitForScan() { run_.wait(); }

bool ClassicScanner::scanUserAdded() {
  photoScan = false;
  return scanStart();
}

bool ClassicScanner::scanStart() {
  // The flag outlasts a scan that found groups by 1.5 seconds, so a start in that time is refused
  // too.
  if (state_.isScanRunning.load()) return false;
  run_.wait();  // the previous scan has handed over; its thread is ending
  state_.isScanRunning.store(true);
  ++generation_;
  PrepareForScan();
  // The snapshot is taken here, on the main thread that owns the settings store.
  settings_.getAppSetting(defaults_);
  engine::ScanJob job;
  // The job and the later ignored-folder test share this one snapshot.
  job.prefs = prefs_ = settings_.current();
  job.items = photoScan ? PhotoDir : mainArray;
  job.walk = walkOptions(photoScan, *prefs_);
  job.counters = &state_.counters;
  job.record = classicRecord;
  const bool photo = photoScan;
  // Shared because the callbacks outlive this call: one writes the start time when the walk
  // begins, another reads it for the log.
  const auto t0 = std::make_shared<std::chrono::steady_clock::time_point>();
  job.walkStarting = [this, photo, t0](const std::vector<std::string>&) {
    *t0 = std::chrono::steady_clock::now();
    host_.setFlo(true);
    host_.runOnMainThread([this] {
      host_.setScanningAnimated();
      host_.setINFIProcessBarShow(false);
    });
    if (photo)
      host_.runOnMainThread([this] {
        mainArray.clear();
        host_.folderListCleared();
      });
  };
  job.groupingStarting = [this] { host_.setFlo(true); };
  job.groupingStarted = [this] { host_.setFlo(false); };
  job.finished = [this, t0](engine::ScanResult&& result) {
    host_.postToMainThread([this] {
      host_.setINFIProcessBarHide(true);
      if (host_.stopRefreshTimer()) host_.statusSet();
    });
    // Shared with the step, which a closing window may keep beyond this thread.
    auto kept = std::make_shared<engine::ScanResult>(std::move(result));
    host_.runOnMainThread([this, kept] { AfterScan(std::move(*kept)); });
    platform::logf("All time %f", secondsSince(*t0));
  };
  host_.startRefreshTimer();
  run_.start(std::move(job));
  return true;
}

// Photo mode wins over the subfolder setting. Otherwise exactly "n" gives the flat walk, and any
// other value, even an empty one, the deep one.
engine::WalkOptions ClassicScanner::walkOptions(bool photo, const engine::PreferenceSnapshot& prefs) {
  engine::WalkOptions o;
  if (photo) {
    o.variant = engine::WalkOptions::Variant::Photo;
  } else if (prefs.checkSubDir == "n") {
    // The flat walk and its grouping stay on the scan thread too: a big list
    // of folders would freeze the window otherwise.
    o.variant = engine::WalkOptions::Variant::Flat;
    o.flatChecksIgnoredFolders = false;
  } else {
    o.variant = engine::WalkOptions::Variant::Deep;
    o.countFolderBeforeChildren = true;
    o.keepRootNodes = true;
  }
  return o;
}

// Drops the previous scan's groups, selection, counters and failure before the new job is built,
// so nothing from it mixes with the new figures.
void ClassicScanner::PrepareForScan() {
  model_.ReloadRow = 0;
  model_.ReloadRowMain = 0;
  host_.SetToolBarBTNFor("Pscan");
  run_.table().clear();
  state_.duplicateDisplayArray.clear();
  state_.counters.reset();
  host_.setStatusButtonEnabled(true);
  model_.filterSegmentItem.clear();
  state_.duplicateMainArray.clear();
  state_.duplicateSelectedArray.clear();
  state_.scanFailure.clear();
}

bool ClassicScanner::removeurl(const std::string& path) const {
  // An empty path counts as one to leave out.
  if (path.empty()) return true;
  // After a scan has started, its snapshot decides, so later changes to the ignore list have no
  // effect here until the next start. Before the first scan the current settings are used.
  auto prefs = prefs_ ? prefs_ : settings_.current();
  return engine::liesInIgnoredFolder(path, prefs->ignoreFolderList);
}

void ClassicScanner::AfterScan(engine::ScanResult&& result) {
  // Example: scan 4 finds nothing and frees the flag at once, then scan 5 starts within 1.5
  // seconds. The timer of scan 4 holds 4, sees 5 and leaves the flag of scan 5 alone.
  const uint64_t gen = generation_;
  scheduler_.after(1.5, [this, gen] {
    if (gen == generation_) state_.isScanRunning.store(false);
  });
  host_.closein();
  state_.scanFailure = result.failure;
  // The groups go into the lists the screen reads here, on the main thread.
  state_.duplicateDisplayArray = std::move(result.groups);
  // Must follow the line above, since the result's groups have been moved away by then. Both lists
  // start out equal; filtering narrows the shown one later.
  state_.duplicateMainArray = state_.duplicateDisplayArray;
  model_.buildTypeList();
  const auto entries = static_cast<int64_t>(state_.counters.totalDuplicateCount.load());
  const auto wasted = static_cast<int64_t>(state_.counters.wastedSpaceDuplicates.load());
  if (state_.duplicateDisplayArray.empty()) {
    state_.isScanRunning.store(false);
    platform::logLine("Scan completed and no duplicate found");
    host_.scanFoundNothing(translated(QT_TRANSLATE_NOOP("classic", "Scan completed and no duplicate found")));
  } else {
    model_.makeListOfTypes();
    host_.scanFoundGroups();
  }
  // Built now from figures already read, so a new scan resetting the counters within the half
  // second cannot change the notification.
  const std::string text = scanCompletedText(entries, wasted);
  scheduler_.after(0.5, [this, text] { host_.setUserNotification(translated(QT_TRANSLATE_NOOP("classic", "Scan completed")), "", text); });
}

// Hands the result straight back to the caller and touches neither the lists nor the running flag.
// Without counters from the caller, local ones take the counts and are dropped on return.
engine::ScanResult runPhotoScan(const engine::PreferenceSnapshot& prefs, const std::vector<std::string>& sources,
                               const std::atomic<bool>& stop, engine::ScanCounters* counters) {
  engine::ScanCounters local;
  engine::ScanJob job;
  job.prefs = std::make_shared<const engine::PreferenceSnapshot>(prefs);
  job.items = sources;
  job.walk = ClassicScanner::walkOptions(true, prefs);
  job.counters = counters ? counters : &local;
  job.record = classicRecord;
  engine::CandidateTable table;
  return engine::runScan(job, table, stop);
}

}  // namespace classic
