// A scan through the real application, offscreen, as a user waits for it:
// from Scan to "Scan complete", then from Next to the results screen shown
// and painted, each run a new scan in the same process. Prints the medians,
// the resident memory after each run and the peak. With --cache=DIR the
// content cache of that folder is used (a warm rescan); without it the
// cache starts empty.
//
//   bench_gui_scan [--runs=N] [--cache=DIR] [--no-cache] FOLDER
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "engine/ScanEngine.h"
#include "platform/ProcessLimits.h"
#include "platform/UserDefaults.h"
#include "support/TestEnv.h"

namespace {

void drain() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// VmRSS or VmHWM of this process, in MiB.
double statusMiB(const char* key) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, key, std::strlen(key)) == 0) kb = std::atof(line + std::strlen(key));
  std::fclose(f);
  return kb / 1024;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::string cache, folder;
  bool useCache = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--runs=", 0) == 0) runs = std::max(1, std::atoi(a.c_str() + 7));
    else if (a.rfind("--cache=", 0) == 0) cache = a.substr(8);
    else if (a == "--no-cache") useCache = false;
    else if (a.rfind("-", 0) != 0) folder = a;
  }
  if (folder.empty()) {
    std::fprintf(stderr, "usage: %s [--runs=N] [--cache=DIR] [--no-cache] FOLDER\n", argv[0]);
    return 2;
  }
  platform::fixLargeAllocations();  // as the application's main does
  testsupport::isolateEnvironment();
  if (!cache.empty()) setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  testsupport::useLargeOffscreenScreen();
  QApplication qapp(argc, argv);
  AppDelegate app(std::make_unique<platform::MemoryUserDefaults>());
  app.launch();
  if (!QTest::qWaitForWindowExposed(app.window())) {
    std::fprintf(stderr, "the window was never shown\n");
    return 1;
  }
  // What the command line's benchmark scans: everything, however small.
  app.scanEngine().setSnapshotAdjustment([useCache](engine::PreferenceSnapshot& s) {
    s.nub = 0;
    s.checkHdn = "y";
    s.checkPKG = "y";
    s.checkSubDir = "y";
    s.ignoreFileTypeList.clear();
    s.ignoreFolderList.clear();
    s.useContentCache = useCache;
  });

  // The window's longest wait for its event loop while a scan runs: a
  // timer that should fire every millisecond notes the longest gap.
  QElapsedTimer sinceTick;
  qint64 longestGap = 0;
  QTimer probe;
  probe.setInterval(1);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    longestGap = std::max(longestGap, sinceTick.nsecsElapsed());
    sinceTick.restart();
  });

  std::vector<double> scans, reviews, starts, freezes;
  std::string resident;
  for (int r = 0; r < runs; ++r) {
    app.startOver();
    drain();
    QElapsedTimer t;
    t.start();
    if (!app.beginScan({folder})) {
      std::fprintf(stderr, "the scan did not start\n");
      return 1;
    }
    starts.push_back(t.nsecsElapsed() / 1e9);
    longestGap = 0;
    sinceTick.start();
    probe.start();
    while (app.isScanRunning() || app.typetoolbar != 4) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
      if (t.elapsed() > 600000) {
        std::fprintf(stderr, "the scan did not end with results\n");
        return 1;
      }
    }
    probe.stop();
    freezes.push_back(longestGap / 1e9);
    drain();
    scans.push_back(t.nsecsElapsed() / 1e9);
    t.restart();
    app.nextButtonAction_toolbar();
    drain();
    app.window()->repaint();
    reviews.push_back(t.nsecsElapsed() / 1e9);
    char figure[32];
    std::snprintf(figure, sizeof figure, "%s%.0f", r ? ", " : "", statusMiB("VmRSS:"));
    resident += figure;
  }
  std::printf("%s: %zu groups; median of %d runs: scan to \"Scan complete\" %.3f s, Next to the results shown %.3f s\n",
              folder.c_str(), app.scanState().duplicateMainArray.size(), runs, median(scans), median(reviews));
  std::printf("Scan returns after %.3f s; the longest the window waited during a scan %.3f s\n", median(starts),
              median(freezes));
  std::printf("resident after each run: %s MiB; peak %.0f MiB\n", resident.c_str(), statusMiB("VmHWM:"));
  return 0;
}
