#include "cli/ScanCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cli/Escape.h"
#include "cli/Report.h"
#include "classic/ClassicScanner.h"
#include "engine/ScanEngine.h"
#include "platform/Log.h"
#include "platform/RemovalLock.h"
#include "platform/UserDefaults.h"
#include "removal/FileSystemLimits.h"
#include "review/KeepRules.h"
#include "review/ResultList.h"
#include "review/SizeFormat.h"

namespace cli {
namespace {

volatile std::sig_atomic_t gInterrupted = 0;
void onInterrupt(int) { gInterrupted = 1; }

void writeOut(FILE* f, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), f);
  std::fflush(f);
}

void complain(const std::string& message) { writeOut(stderr, "twinsweep-scan: " + message + "\n"); }

// The command line has no other main thread: the scan's main-thread steps run
// inline.
class CommandLineHost final : public engine::InlineScanHost {
 public:
  void completionDidFinish(bool, bool cancelled) override {
    cancelled_ = cancelled;
    finished();
  }
  bool cancelled() const { return cancelled_; }
  // Wakes waitAwhile at once: a small scan is not kept waiting for the next
  // progress tick.
  void finished() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    wake_.notify_all();
  }
  void waitAwhile(std::chrono::milliseconds most) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, most, [&] { return finished_; });
  }

 private:
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool finished_ = false;
};

// The run's options, laid over each fresh snapshot: they hold for this scan
// and are never stored.
void applyOverrides(const Options& o, engine::PreferenceSnapshot& s) {
  if (o.minSize) s.nub = *o.minSize;
  if (o.checkSubDir) s.checkSubDir = *o.checkSubDir;
  if (o.checkHdn) s.checkHdn = *o.checkHdn;
  if (o.checkPKG) s.checkPKG = *o.checkPKG;
  if (o.ignoreFileTypeList) s.ignoreFileTypeList = *o.ignoreFileTypeList;
  if (o.ignoreFolderList) s.ignoreFolderList = *o.ignoreFolderList;
  if (o.noCache) s.useContentCache = false;
}

std::string progressLine(const engine::ScanCounters& c) {
  const auto files = c.totalDuplicateCountFiles.load(std::memory_order_relaxed);
  if (files > 0) {
    return "Grouping: " + std::to_string(c.totalDuplicateCountTemp.load(std::memory_order_relaxed)) + " of " +
           std::to_string(files) + " candidates";
  }
  std::string line = "Examined " + std::to_string(c.totalCount.load(std::memory_order_relaxed)) + " items";
  const auto toHash = c.bytesToHash.load(std::memory_order_relaxed);
  if (toHash > 0) {
    line += ", hashed " + review::convertNumberToString(static_cast<int64_t>(c.bytesHashed.load(std::memory_order_relaxed))) +
            " of " + review::convertNumberToString(static_cast<int64_t>(toHash));
  }
  return line;
}

// Arguments that name nothing are reported and left out, as the scan would
// skip them; anything else (even unreadable) goes to the scan.
std::vector<std::string> existingPaths(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG)) {
      complain(terminalText(p) + ": " + std::strerror(errno) + "; skipped");
      continue;
    }
    out.push_back(p);
  }
  return out;
}

}  // namespace

int runScanCommand(const Options& o) {
  // The engine's diagnostic log would bury the result on a terminal; it is
  // there for --verbose.
  if (!o.verbose) platform::setLogSink([](const std::string&) {});

  // The stored preferences are only read: the defaults that a first run
  // fills in stay in memory, and the file is never written.
  std::string configError;
  const std::string configPath = o.configFile ? *o.configFile : platform::systemSettingsPath();
  std::unique_ptr<platform::UserDefaults> defaults = platform::readSettingsFile(configPath, &configError);
  if (!defaults && o.configFile) {
    writeOut(stderr, "twinsweep-scan: --config: " + terminalText(configPath) + ": " + configError +
                         "\nTry 'twinsweep-scan --help' for more.\n");
    return 2;
  }
  if (!defaults) {
    complain("the settings in " + terminalText(configPath) + " are not read (" + configError + "); the defaults apply");
    defaults = std::make_unique<platform::MemoryUserDefaults>();
  }

  const std::vector<std::string> paths = existingPaths(o.paths);

  engine::ScanSettings settings;
  engine::ScanState state;
  CommandLineHost host;
  engine::ScanEngine engine(settings, *defaults, state, host);
  engine.setSnapshotAdjustment([&o](engine::PreferenceSnapshot& s) { applyOverrides(o, s); });

  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous);
  sigaction(SIGTERM, &action, nullptr);

  // The photo scan runs on a thread of its own, the engine's scan on its.
  std::thread photoScan;
  std::atomic<bool> photoScanRunning{false};
  std::atomic<bool> photoStop{false};
  engine::GroupList photoGroups;
  if (o.photos) {
    settings.getAppSetting(*defaults);
    engine::PreferenceSnapshot prefs = *settings.current();
    applyOverrides(o, prefs);
    photoScanRunning = true;
    photoScan = std::thread([&, prefs] {
      auto result = classic::runPhotoScan(prefs, paths, photoStop, &state.counters);
      photoGroups = std::move(result.groups);
      state.scanFailure = std::move(result.failure);
      photoScanRunning = false;
      host.finished();
    });
  } else if (!engine.StartScan(paths)) {
    complain("the scan could not start");
    return 1;
  }
  auto running = [&] { return o.photos ? photoScanRunning.load() : engine.isScanRunning(); };

  // The log lines of --verbose would tear the progress line apart.
  const bool showProgress = !o.verbose && ::isatty(STDERR_FILENO) == 1;
  auto lastShown = std::chrono::steady_clock::now();
  bool shown = false;
  while (running()) {
    host.waitAwhile(std::chrono::milliseconds(20));
    if (gInterrupted) {
      if (o.photos) photoStop = true;
      else engine.StopScan();
      break;
    }
    const auto now = std::chrono::steady_clock::now();
    if (showProgress && now - lastShown >= std::chrono::milliseconds(100)) {
      writeOut(stderr, "\r" + progressLine(state.counters) + "\033[K");
      lastShown = now;
      shown = true;
    }
  }
  if (o.photos) {
    photoScan.join();
    state.duplicateMainArray = std::move(photoGroups);
  } else {
    engine.waitForScan();
  }
  if (shown) writeOut(stderr, "\r\033[K");
  sigaction(SIGINT, &previous, nullptr);
  signal(SIGTERM, SIG_DFL);

  if (!state.scanFailure.empty()) {
    complain("the scan gave up: " + state.scanFailure);
    return 1;
  }
  if (gInterrupted || host.cancelled()) {
    complain("scan stopped");
    return 130;
  }

  // Copies are listed, and kept or selected, oldest first by the chosen date.
  const engine::DateBasis keepBy = o.keepBy.value_or(review::storedKeepBy(*defaults));
  engine::orderCopies(state.duplicateMainArray, keepBy);

  RunReport report;
  // The removal reshapes the groups it touches; the report shows them as found.
  if (o.remove) {
    for (const auto& g : state.duplicateMainArray) report.groups.push_back(std::make_shared<engine::duplicates>(*g));
  } else {
    report.groups = state.duplicateMainArray;
  }
  report.totalCount = state.counters.totalCount.load();
  report.totalDuplicateCount = state.counters.totalDuplicateCount.load();
  report.wastedSpaceDuplicates = state.counters.wastedSpaceDuplicates.load();
  if (o.cacheStats)
    report.cache = RunReport::CacheStats{state.counters.cacheHits.load(), state.counters.cacheMisses.load(),
                                         state.counters.resultReused.load()};

  if (o.keep || !o.keepIn.empty()) {
    review::NullResultObserver observer;
    review::ImmediateScheduler scheduler;
    review::ResultList list(state, observer, scheduler);
    list.keepBy = keepBy;
    list.includeShared = o.includeShared;
    list.resetViewState();
    list.getDiplayListAndReloadMainList();
    if (o.keep) list.AutoSelectAction(*o.keep == KeepRule::Newest);
    if (!o.keepIn.empty()) list.keepInFolders(o.keepIn);
    report.selectionMade = true;
    report.selected = state.duplicateSelectedArray;
  }
  if (o.remove) {
    // Held from here to the end of the removal; the remover takes it again.
    std::string whyNot;
    const auto lock = platform::RemovalLock::tryAcquire(whyNot);
    if (!lock) {
      complain(whyNot == "another removal is running" ? "another removal is running; nothing was removed"
                                                       : "nothing was removed: " + whyNot);
      return 1;
    }
    if (*o.remove == removal::RemovalMethod::Clone && !state.duplicateSelectedArray.empty()) {
      const removal::SharingSurvey survey = removal::surveyStorageSharing(state.duplicateSelectedArray);
      if (!survey.any) {
        complain("nothing was removed: " + terminalText(removal::cannotShareStorageText(survey.firstUnable)));
        return 1;
      }
    }
    removal::NullRemovalHost removalHost;
    removal::Remover remover(state, removalHost);
    remover.run(*o.remove, o.dryRun);
    if (!remover.refusal().empty()) {
      complain("nothing was removed: " + remover.refusal());
      return 1;
    }
    report.method = o.remove;
    report.dryRun = o.dryRun;
    report.outcomes = remover.outcomes();
    if (!remover.journalError().empty())
      complain("the removal could not be recorded for undo: " + remover.journalError());
  }

  {
    Output out(stdout);
    if (o.json) jsonReport(report, out);
    else textReport(report, out);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    complain(std::string("cannot write the result: ") + std::strerror(errno));
    return 1;
  }

  // The process ends after this: the groups go with it instead of being
  // freed one copy at a time (a tenth of a second at a million files). They
  // stay reachable, so a leak checker has nothing to say.
  static auto* const left = new std::vector<engine::GroupList>;
  left->push_back(std::move(state.duplicateMainArray));
  left->push_back(std::move(state.duplicateDisplayArray));
  left->push_back(std::move(report.groups));

  size_t failed = 0;
  for (const auto& out : report.outcomes) failed += out.failed() || out.skipped();
  if (failed) {
    complain(std::to_string(failed) + (failed == 1 ? " copy" : " copies") +
             (o.dryRun ? " could not be handled" : " could not be removed") + " (listed in the output)");
    return 1;
  }
  return 0;
}

}  // namespace cli
