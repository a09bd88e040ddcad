#include "engine/ScanEngine.h"

#include <malloc.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/TypeClassifier.h"

namespace engine {

namespace {
using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::string listText(const std::vector<std::string>& items) {
  std::string text = "(";
  for (size_t i = 0; i < items.size(); ++i) {
    text += i ? ",\n    \"" : "\n    \"";
    text += platform::displayText(items[i]);
    text += '"';
  }
  text += items.empty() ? ")" : "\n)";
  return text;
}
}  // namespace

struct ScanEngine::Impl {
  ScanRun run;
  mutable std::mutex snapshotMutex;
  std::shared_ptr<const PreferenceSnapshot> snapshot;
  std::function<void(PreferenceSnapshot&)> adjust;
  std::shared_ptr<platform::ContentCache> cache;
  std::string failure;  // of the scan that is ending
  // The last result, which the next scan's thread frees before it walks: at
  // a million files that took the caller (the window) 0.07 s, more than the
  // rest of starting a scan.
  struct Retired {
    GroupList groups, shown;
  };
  std::shared_ptr<Retired> retired;
};

ScanEngine::ScanEngine(ScanSettings& settings, platform::UserDefaults& defaults, ScanState& state, ScanHost& host)
    : settings_(settings), defaults_(defaults), state_(state), host_(host), impl_(std::make_unique<Impl>()) {
  // The type database binds helpers to the thread that first asks it; ask on
  // the owner's thread, not on a scan thread that ends.
  platform::classifyExtension("txt");
}

ScanEngine::~ScanEngine() {
  impl_->run.stop();
  waitForScan();
}

bool ScanEngine::isScanRunning() const { return state_.isScanRunning.load(); }

void ScanEngine::setSnapshotAdjustment(std::function<void(PreferenceSnapshot&)> adjust) {
  std::lock_guard lock(impl_->snapshotMutex);
  impl_->adjust = std::move(adjust);
}

void ScanEngine::setContentCache(std::shared_ptr<platform::ContentCache> cache) { impl_->cache = std::move(cache); }

std::shared_ptr<const PreferenceSnapshot> ScanEngine::scanSnapshot() const {
  std::lock_guard lock(impl_->snapshotMutex);
  return impl_->snapshot ? impl_->snapshot : settings_.current();
}

const CandidateTable& ScanEngine::hashDic() const { return impl_->run.table(); }

bool ScanEngine::StartScan(const std::vector<std::string>& items) {
  if (isScanRunning()) return false;
  impl_->run.wait();
  state_.isScanRunning.store(true);
  prepareForScannigDirectory();
  ScanJob job;
  job.items = items;
  job.prefs = scanSnapshot();
  job.walk.variant = job.prefs->checkSubDir == "n" ? WalkOptions::Variant::Flat : WalkOptions::Variant::Deep;
  job.walk.cache = impl_->cache;
  job.counters = &state_.counters;
  const auto start = std::make_shared<Clock::time_point>();
  job.walkStarting = [this, start, retired = std::move(impl_->retired)](const std::vector<std::string>& list) {
    if (retired && !(retired->groups.empty() && retired->shown.empty())) {
      *retired = {};
      // Its pages go back before the walk grows the table beside them.
      malloc_trim(0);
    }
    *start = Clock::now();
    platform::logf("%s", listText(list).c_str());
    platform::logLine("scanInBGThread");
    if (scanSnapshot()->checkSubDir != "n") platform::logLine("scannigWithCheckingSubDirectory");
  };
  job.groupingStarting = [this] {
    if (!impl_->run.stopRequested()) host_.runOnMainThread([this] { host_.groupingStartNotice(); });
  };
  job.finished = [this, start](ScanResult&& finished) {
    // Shared with the steps: a window that is closing keeps them to run
    // after this thread has gone.
    auto result = std::make_shared<ScanResult>(std::move(finished));
    if (!result->stopped && result->failure.empty()) {
      // The lists change on the main thread only.
      host_.runOnMainThread([this, result] {
        state_.duplicateMainArray = std::move(result->groups);
        host_.stopScanTimer();
      });
      host_.runOnMainThread([this] { host_.groupingEndNotice(); });
    }
    state_.counters.totalDuplicateCountFiles.store(0, std::memory_order_relaxed);
    host_.runOnMainThread([this, result] {
      impl_->failure = result->failure;
      AfterScanningDone();
    });
    platform::logf("All Scan time %f", secondsSince(*start));
  };
  impl_->run.start(std::move(job));
  return true;
}

void ScanEngine::StopScan() {
  if (isScanRunning()) impl_->run.stop();
}

void ScanEngine::waitForScan() { impl_->run.wait(); }

void ScanEngine::prepareForScannigDirectory() {
  settings_.getAppSetting(defaults_);
  {
    std::lock_guard lock(impl_->snapshotMutex);
    auto snap = std::make_shared<PreferenceSnapshot>(*settings_.current());
    if (impl_->adjust) impl_->adjust(*snap);
    impl_->snapshot = std::move(snap);
  }
  host_.resetViewState();
  impl_->run.table().clear();
  state_.duplicateSelectedArray.clear();
  impl_->retired = std::make_shared<Impl::Retired>(
      Impl::Retired{std::exchange(state_.duplicateMainArray, {}), std::exchange(state_.duplicateDisplayArray, {})});
  state_.scanFailure.clear();
  state_.counters.reset();
}

bool ScanEngine::checkForWhiteList(const std::string& path) const {
  return liesInIgnoredFolder(path, scanSnapshot()->ignoreFolderList);
}

uint64_t ScanEngine::fileSizeOf(const std::string& path) const { return allocatedSizeOf(path); }

void ScanEngine::AfterScanningDone() {
  host_.completionWillFinish();
  impl_->run.table().clear();
  state_.counters.totalDuplicateCountFiles.store(0, std::memory_order_relaxed);
  platform::logLine("AfterScanningDone");
  platform::logf("size %s", host_.classicSizeText().c_str());
  platform::logf("total %ld", static_cast<long>(state_.counters.totalCount.load()));
  platform::logf("dup %ld", static_cast<long>(host_.classicDuplicateCount()));
  // A scan that gave up ends as a stopped one, saying why.
  state_.scanFailure = std::move(impl_->failure);
  impl_->failure.clear();
  const bool cancelled = impl_->run.stopRequested() || !state_.scanFailure.empty();
  if (cancelled) state_.duplicateMainArray.clear();
  state_.isScanRunning.store(false);
  host_.completionDidFinish(!state_.duplicateMainArray.empty(), cancelled);
}

}  // namespace engine
