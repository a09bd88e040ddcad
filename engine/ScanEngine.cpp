#include "engine/ScanEngine.h"
#include "engine/SharedStorage.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/ExactNames.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/TypeClassifier.h"

namespace engine {

namespace {
using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::vector<std::string> normalised(const std::vector<std::string>& items) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const auto& p : items) out.push_back(platform::absoluteNormalPath(p));
  // Removal reaches items without following links and by exact names.
  return platform::exactSpellings(out);
}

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
  std::thread thread;
  std::atomic<bool> stop{false};
  mutable std::mutex snapshotMutex;
  std::shared_ptr<const PreferenceSnapshot> snapshot;
  std::function<void(PreferenceSnapshot&)> adjust;
  std::shared_ptr<platform::ContentCache> cache;
  CandidateTable table;
};

ScanEngine::ScanEngine(ScanSettings& settings, platform::UserDefaults& defaults, ScanState& state, ScanHost& host)
    : settings_(settings), defaults_(defaults), state_(state), host_(host), impl_(std::make_unique<Impl>()) {
  // The type database binds helpers to the thread that first asks it; ask on
  // the owner's thread, not on a scan thread that ends.
  platform::classifyExtension("txt");
}

ScanEngine::~ScanEngine() {
  impl_->stop.store(true);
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

const CandidateTable& ScanEngine::hashDic() const { return impl_->table; }

bool ScanEngine::StartScan(const std::vector<std::string>& items) {
  if (isScanRunning()) return false;
  if (impl_->thread.joinable()) impl_->thread.join();
  const auto list = normalised(items);
  platform::logf("%s", listText(list).c_str());
  state_.isScanRunning.store(true);
  prepareForScannigDirectory();
  impl_->stop.store(false);
  impl_->thread = std::thread([this, list] { scanInBGThread(list); });
  return true;
}

void ScanEngine::StopScan() {
  if (isScanRunning()) impl_->stop.store(true);
}

void ScanEngine::waitForScan() {
  if (impl_->thread.joinable() && impl_->thread.get_id() != std::this_thread::get_id()) impl_->thread.join();
}

void ScanEngine::prepareForScannigDirectory() {
  settings_.getAppSetting(defaults_);
  {
    std::lock_guard lock(impl_->snapshotMutex);
    auto snap = std::make_shared<PreferenceSnapshot>(*settings_.current());
    if (impl_->adjust) impl_->adjust(*snap);
    impl_->snapshot = std::move(snap);
  }
  host_.resetViewState();
  impl_->table.clear();
  state_.duplicateDisplayArray.clear();
  state_.duplicateMainArray.clear();
  state_.duplicateSelectedArray.clear();
  state_.counters.reset();
}

void ScanEngine::scanInBGThread(const std::vector<std::string>& items) {
  platform::logLine("scanInBGThread");
  const auto start = Clock::now();
  if (scanSnapshot()->checkSubDir == "n") scannigWithoutCheckingSubDirectory(items);
  else scannigWithCheckingSubDirectory(items);
  platform::logf("All Scan time %f", secondsSince(start));
}

void ScanEngine::scannigWithCheckingSubDirectory(const std::vector<std::string>& items) {
  platform::logLine("scannigWithCheckingSubDirectory");
  const auto start = Clock::now();
  WalkOptions walk;
  walk.variant = WalkOptions::Variant::Deep;
  walk.cache = impl_->cache;
  fillCandidateTable(normalised(items), *scanSnapshot(), walk, state_.counters, impl_->stop, impl_->table);
  platform::logf("scannig time %f", secondsSince(start));
  identifyDuplicates();
}

void ScanEngine::scannigWithoutCheckingSubDirectory(const std::vector<std::string>& items) {
  WalkOptions walk;
  walk.variant = WalkOptions::Variant::Flat;
  walk.cache = impl_->cache;
  fillCandidateTable(normalised(items), *scanSnapshot(), walk, state_.counters, impl_->stop, impl_->table);
  identifyDuplicates();
}

bool ScanEngine::checkForWhiteList(const std::string& path) const {
  return liesInIgnoredFolder(path, scanSnapshot()->ignoreFolderList);
}

uint64_t ScanEngine::fileSizeOf(const std::string& path) const { return allocatedSizeOf(path); }

void ScanEngine::identifyDuplicates() {
  const auto start = Clock::now();
  auto& counters = state_.counters;
  const bool stoppedBefore = impl_->stop.load();
  if (!stoppedBefore) host_.runOnMainThread([this] { host_.groupingStartNotice(); });

  GroupingProgress progress;
  progress.started = [&](uint64_t total) {
    counters.totalDuplicateCountFiles.store(static_cast<int64_t>(total), std::memory_order_relaxed);
  };
  progress.visited = [&](uint64_t visited) { counters.totalDuplicateCountTemp.store(visited, std::memory_order_relaxed); };
  progress.formed = [&](size_t members, int64_t size) {
    counters.totalDuplicateCount.fetch_add(members, std::memory_order_relaxed);
    counters.wastedSpaceDuplicates.fetch_add(static_cast<uint64_t>(size) * members, std::memory_order_relaxed);
  };
  // Paths first, then the table goes, then the records take over the paths.
  state_.duplicateMainArray =
      makeGroupRecords(groupCandidates(impl_->table, scanSnapshot()->nub, progress, impl_->stop), impl_->stop);
  markSharedStorage(state_.duplicateMainArray, &impl_->stop);
  const bool stopped = impl_->stop.load();
  if (stopped) {
    // A stopped scan leaves nothing behind.
    state_.duplicateMainArray.clear();
    counters.totalDuplicateCount.store(0);
    counters.wastedSpaceDuplicates.store(0);
  } else {
    host_.runOnMainThread([this] { host_.stopScanTimer(); });
    host_.runOnMainThread([this] { host_.groupingEndNotice(); });
  }
  counters.totalDuplicateCountFiles.store(0, std::memory_order_relaxed);
  platform::logf("duplicate time %f", secondsSince(start));
  host_.runOnMainThread([this] { AfterScanningDone(); });
}

void ScanEngine::AfterScanningDone() {
  host_.completionWillFinish();
  impl_->table.clear();
  state_.counters.totalDuplicateCountFiles.store(0, std::memory_order_relaxed);
  platform::logLine("AfterScanningDone");
  platform::logf("size %s", host_.classicSizeText().c_str());
  platform::logf("total %ld", static_cast<long>(state_.counters.totalCount.load()));
  platform::logf("dup %ld", static_cast<long>(host_.classicDuplicateCount()));
  const bool cancelled = impl_->stop.load();
  if (cancelled) state_.duplicateMainArray.clear();
  state_.isScanRunning.store(false);
  host_.completionDidFinish(!state_.duplicateMainArray.empty(), cancelled);
}

}  // namespace engine
