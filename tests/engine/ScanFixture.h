/*
 * Runs a real scan engine over a temporary tree and gives its results in a form that tests can
 * compare. A test writes files, sets preferences, then calls scan, which returns once the engine
 * is done; only then should the groups and counters be read from the shared state. The host notes
 * the engine's notices in the order they arrive, under a mutex, so they can come from another
 * thread.
 */
#pragma once
// A scan engine on a temporary tree, with preferences in memory and a host
// that records what the scan asked of the main thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/ScanEngine.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "support/TestEnv.h"
#include "support/LogCapture.h"

using testsupport::LogCapture;

namespace enginetest {

class RecordingHost : public engine::InlineScanHost {
 public:
  void resetViewState() override { note("reset"); }
  void groupingStartNotice() override {
    // The notice is recorded before the hook runs, so a hook that reads calls() already finds
    // "start" there. The hook runs outside the lock, otherwise that read would deadlock.
    note("start");
    if (onGroupingStart) onGroupingStart();
  }
  void stopScanTimer() override { note("stopTimer"); }
  void groupingEndNotice() override { note("end"); }
  void completionWillFinish() override { note("willFinish"); }
  // A scan cancelled after finding something is noted as "didFinish found cancelled".
  void completionDidFinish(bool found, bool cancelled) override {
    note(std::string("didFinish ") + (found ? "found" : "none") + (cancelled ? " cancelled" : ""));
  }
  std::function<void()> onGroupingStart;
  std::vector<std::string> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  void note(std::string c) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(c));
  }
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

using PathSet = std::set<std::string>;



struct ScanFixture {
  LogCapture quiet;
  testsupport::TempDir dir;
  platform::MemoryUserDefaults defaults;
  engine::ScanSettings settings;
  engine::ScanState state;
  RecordingHost host;
  // Declared last because it is built from the members above; destruction runs in reverse, so the
  // engine goes before them.
  engine::ScanEngine engine{settings, defaults, state, host};

  ScanFixture() { setNub(0); }

  std::string operator/(const std::string& rel) const { return dir / rel; }
  void setNub(int64_t nub) {
    // The value is captured by copy, as the adjustment outlives this call.
    engine.setSnapshotAdjustment([nub](engine::PreferenceSnapshot& s) { s.nub = nub; });
  }
  void pref(const std::string& key, const std::string& value) { defaults.setText(key, value); }
  // Writes each file, by its path below the tree, with its bytes.
  void files(std::initializer_list<std::pair<std::string, std::string>> pathsAndBytes) const {
    for (const auto& [path, bytes] : pathsAndBytes) testsupport::writeFile(dir / path, bytes);
  }

  void scan(const std::vector<std::string>& items) {
    // A failed ASSERT leaves only this function; the calling test carries on.
    ASSERT_TRUE(engine.StartScan(items));
    engine.waitForScan();
  }
  // Each group's paths relative to the tree, as sets, in the order formed.
  std::vector<PathSet> groups() const {
    std::vector<PathSet> out;
    for (const auto& g : state.duplicateMainArray) {
      PathSet s;
      // Cuts the tree's path and the slash after it: with the tree at /tmp/t, /tmp/t/a/b becomes
      // a/b. Each path must lie below the tree.
      for (const auto& c : g->listAll) s.insert(c->urlFile.substr(dir.path().size() + 1));
      out.push_back(std::move(s));
    }
    return out;
  }
  std::set<PathSet> groupSet() const {
    auto g = groups();
    return {g.begin(), g.end()};
  }
  int64_t total() const { return state.counters.totalCount.load(); }
};

}  // namespace enginetest
