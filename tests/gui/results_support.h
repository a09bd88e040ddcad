#pragma once
// Shared pieces of the results-screen tests: a scheduler on Qt timers and an
// observer that hands the result list's screen calls to the screen.
#include <QTimer>
#include <vector>

#include "review/ResultList.h"

namespace resultstest {

class TimerScheduler final : public review::Scheduler {
 public:
  void after(double seconds, std::function<void()> step) override {
    QTimer::singleShot(static_cast<int>(seconds * 1000), std::move(step));
  }
};

// Forwards to the screen once it exists, and records toolbar states.
class Relay final : public review::ResultObserver {
 public:
  review::ResultObserver* screen = nullptr;
  std::vector<int> toolbarStates;
  void reloadGroups() override { if (screen) screen->reloadGroups(); }
  void scrollGroupsTo(int64_t r) override { if (screen) screen->scrollGroupsTo(r); }
  void reloadGroupRow(int64_t r) override { if (screen) screen->reloadGroupRow(r); }
  void selectGroupRowInTable(int64_t r) override { if (screen) screen->selectGroupRowInTable(r); }
  void redrawGroupRows(int64_t r, int64_t p) override { if (screen) screen->redrawGroupRows(r, p); }
  void reloadCopies() override { if (screen) screen->reloadCopies(); }
  void scrollCopiesToTop() override { if (screen) screen->scrollCopiesToTop(); }
  void setGroupCheckBox(CheckState s) override { if (screen) screen->setGroupCheckBox(s); }
  void setToolbarState(int s) override { toolbarStates.push_back(s); }
  void showSortMenuTitle(int64_t i) override { if (screen) screen->showSortMenuTitle(i); }
  void showSortMenuStates(int64_t a, int64_t b) override { if (screen) screen->showSortMenuStates(a, b); }
  void showKindFilter(int64_t t) override { if (screen) screen->showKindFilter(t); }
  void clearSearchField() override { if (screen) screen->clearSearchField(); }
};

}  // namespace resultstest

#include <QDir>
#include <QWidget>

namespace resultstest {
// With TWINSWEEP_SCREENSHOT_DIR set, saves what the widget shows as <name>.png.
inline void saveShot(QWidget* w, const QString& name) {
  const QByteArray dir = qgetenv("TWINSWEEP_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(QString::fromLocal8Bit(dir));
  w->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}
}  // namespace resultstest

#include <QTest>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "app/mainView.h"
#include "review/ui/resultView.h"
#include "support/TestEnv.h"

namespace resultstest {

// A results screen of its own, 1100 x 700, over the groups a test puts in
// `state` before it calls show().
struct ScreenFixture {
  testsupport::TempDir dir;
  engine::ScanState state;
  Relay relay;
  TimerScheduler scheduler;
  review::ResultList list{state, relay, scheduler};
  std::unique_ptr<review::resultView> view;
  void show() {
    view = std::make_unique<review::resultView>(list);
    relay.screen = view.get();
    view->resize(1100, 700);
    view->show();
    list.resetViewState();
    list.getDiplayListAndReloadMainList();
  }
};

// Scans `folder` through the main window's Next button and opens the
// results screen; false when the scan does not end within 20 s or the
// screen does not open.
inline bool scanToResults(AppDelegate& app, const std::string& folder) {
  app.mainViewObj()->checkAndReloadTableView({folder});
  QTest::mouseClick(app.nextButton(), Qt::LeftButton);
  if (!QTest::qWaitFor([&] { return app.typetoolbar == 4; }, 20000)) return false;
  QTest::mouseClick(app.nextButton(), Qt::LeftButton);
  return app.typewindow == 2;
}

}  // namespace resultstest
