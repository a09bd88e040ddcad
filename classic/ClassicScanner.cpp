#include "classic/ClassicScanner.h"
#include "engine/SharedStorage.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>

#include "platform/ExactNames.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "review/SizeFormat.h"

namespace classic {
namespace {

double secondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The grouping shared by the window's pipeline and the command line: each set
// of equal keys at or above nub becomes a record, and the totals grow by
// every entry of it.
engine::GroupList groupTable(engine::CandidateTable& table, int64_t nub, engine::ScanCounters& counters,
                             const std::atomic<bool>& stop, const std::function<void()>& onStarted) {
  auto t0 = std::chrono::steady_clock::now();
  engine::GroupingProgress progress;
  progress.started = [&](uint64_t total) {
    counters.totalDuplicateCountFiles.store(static_cast<int64_t>(total), std::memory_order_relaxed);
    if (onStarted) onStarted();
  };
  progress.visited = [&](uint64_t visited) {
    counters.totalDuplicateCountTemp.store(visited, std::memory_order_relaxed);
  };
  auto found = engine::groupCandidates(table, nub, progress, stop);
  engine::GroupList groups;
  groups.reserve(found.size());
  for (auto& g : found) {
    const auto n = static_cast<uint64_t>(g.paths.size());
    counters.totalDuplicateCount.fetch_add(n, std::memory_order_relaxed);
    counters.wastedSpaceDuplicates.fetch_add(static_cast<uint64_t>(g.size) * n, std::memory_order_relaxed);
    groups.push_back(makeGroupRecord(g.paths, g.size, g.seen));
    groups.back()->matchedBy = g.matchedBy;
  }
  engine::markSharedStorage(groups, &stop);
  platform::logf("duplicate time %f", secondsSince(t0));
  return groups;
}

}  // namespace

// English unless the program installed a translation.
std::string translated(const char* text) { return QCoreApplication::translate("classic", text).toStdString(); }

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

ClassicScanner::~ClassicScanner() {
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
}

void ClassicScanner::stop() { stop_.store(true); }

void ClassicScanner::waitForScan() {
  if (thread_.joinable()) thread_.join();
}

bool ClassicScanner::scanUserAdded() {
  photoScan = false;
  return scanStart();
}

bool ClassicScanner::scanStart() {
  if (state_.isScanRunning.load()) return false;
  if (thread_.joinable()) thread_.join();  // the previous scan has handed over; its thread is ending
  state_.isScanRunning.store(true);
  ++generation_;
  stop_.store(false);
  PrepareForScan();
  // The snapshot is taken here, on the main thread that owns the settings store.
  settings_.getAppSetting(defaults_);
  prefs_ = settings_.current();
  photo_ = photoScan;
  sources_ = photoScan ? PhotoDir : mainArray;
  host_.startRefreshTimer();
  thread_ = std::thread([this] { startScanningwithmultithread(); });
  return true;
}

void ClassicScanner::PrepareForScan() {
  model_.ReloadRow = 0;
  model_.ReloadRowMain = 0;
  host_.SetToolBarBTNFor("Pscan");
  table_.clear();
  found_.clear();
  state_.duplicateDisplayArray.clear();
  state_.counters.reset();
  host_.setStatusButtonEnabled(true);
  model_.filterSegmentItem.clear();
  state_.duplicateMainArray.clear();
  state_.duplicateSelectedArray.clear();
}

void ClassicScanner::startScanningwithmultithread() {
  const auto t0 = std::chrono::steady_clock::now();
  if (!prefs_) prefs_ = settings_.current();
  host_.setFlo(true);
  host_.runOnMainThread([this] {
    host_.setScanningAnimated();
    host_.setINFIProcessBarShow(false);
  });
  if (photo_) {
    host_.runOnMainThread([this] {
      mainArray.clear();
      host_.folderListCleared();
    });
    performScanningSelectorForPhoto(sources_);
  } else if (prefs_->checkSubDir == "n") {
    // The flat walk and its grouping stay on this thread too: a big list of
    // folders would freeze the window otherwise.
    performScanning(sources_);
  } else {
    performScanningSelector(sources_);
  }
  platform::logf("All time %f", secondsSince(t0));
}

void ClassicScanner::runVariant(const std::vector<std::string>& items, const engine::WalkOptions& options) {
  const auto t0 = std::chrono::steady_clock::now();
  std::vector<std::string> normal;
  normal.reserve(items.size());
  for (const auto& i : items) normal.push_back(platform::absoluteNormalPath(i));
  normal = platform::exactSpellings(normal);
  engine::fillCandidateTable(normal, *prefs_, options, state_.counters, stop_, table_);
  platform::logf("scannig time %f", secondsSince(t0));
  scanAddedFolder();
}

void ClassicScanner::performScanningSelectorForPhoto(const std::vector<std::string>& sources) {
  engine::WalkOptions o;
  o.variant = engine::WalkOptions::Variant::Photo;
  runVariant(sources, o);
}

void ClassicScanner::performScanningSelector(const std::vector<std::string>& items) {
  engine::WalkOptions o;
  o.variant = engine::WalkOptions::Variant::Deep;
  o.countFolderBeforeChildren = true;
  o.keepRootNodes = true;
  runVariant(items, o);
}

void ClassicScanner::performScanning(const std::vector<std::string>& items) {
  engine::WalkOptions o;
  o.variant = engine::WalkOptions::Variant::Flat;
  o.flatChecksIgnoredFolders = false;
  runVariant(items, o);
}

bool ClassicScanner::removeurl(const std::string& path) const {
  if (path.empty()) return true;
  auto prefs = prefs_ ? prefs_ : settings_.current();
  return engine::liesInIgnoredFolder(path, prefs->ignoreFolderList);
}

void ClassicScanner::scanAddedFolder() {
  host_.setFlo(true);
  checkDuplicates();
  table_.clear();
  host_.postToMainThread([this] {
    host_.setINFIProcessBarHide(true);
    if (host_.stopRefreshTimer()) host_.statusSet();
  });
  host_.runOnMainThread([this] { AfterScan(); });
}

void ClassicScanner::checkDuplicates() {
  if (!prefs_) prefs_ = settings_.current();
  auto groups = groupTable(table_, prefs_->nub, state_.counters, stop_, [this] { host_.setFlo(false); });
  if (stop_.load()) {
    groups.clear();
    state_.counters.totalDuplicateCount.store(0);
    state_.counters.wastedSpaceDuplicates.store(0);
  }
  for (auto& g : groups) found_.push_back(std::move(g));
}

void ClassicScanner::makeDupliucateList(const std::vector<std::string>& paths, int64_t size,
                                        const std::vector<engine::FileIdentity>& seen) {
  found_.push_back(makeGroupRecord(paths, size, seen));
}

void ClassicScanner::AfterScan() {
  const uint64_t gen = generation_;
  scheduler_.after(1.5, [this, gen] {
    if (gen == generation_) state_.isScanRunning.store(false);
  });
  host_.closein();
  // The groups move to the lists the screen reads now that the scan thread
  // no longer touches them.
  state_.duplicateDisplayArray = std::move(found_);
  found_.clear();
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
  const std::string text = scanCompletedText(entries, wasted);
  scheduler_.after(0.5, [this, text] { host_.setUserNotification(translated(QT_TRANSLATE_NOOP("classic", "Scan completed")), "", text); });
}

engine::GroupList runPhotoScan(const engine::PreferenceSnapshot& prefs, const std::vector<std::string>& sources,
                               engine::ScanCounters* counters) {
  engine::ScanCounters local;
  engine::ScanCounters& c = counters ? *counters : local;
  std::atomic<bool> stop{false};
  engine::CandidateTable table;
  engine::WalkOptions o;
  o.variant = engine::WalkOptions::Variant::Photo;
  std::vector<std::string> normal;
  for (const auto& s : sources) normal.push_back(platform::absoluteNormalPath(s));
  normal = platform::exactSpellings(normal);
  engine::fillCandidateTable(normal, prefs, o, c, stop, table);
  return groupTable(table, prefs.nub, c, stop, {});
}

}  // namespace classic
