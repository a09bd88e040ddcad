// The results screen at scale through the real application, offscreen:
// 60,000 groups of two to four copies and one group of 10,000 copies, Keep
// Oldest applied. Each interaction is done as a user does it (a click, a
// pointer move, typed text) and timed until the events it caused, its paints
// among them, have been handled. Prints the median of several runs each.
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LargeResults.h"
#include "app/AppDelegate.h"
#include "platform/UserDefaults.h"
#include "review/ResultList.h"
#include "review/ui/resultView.h"
#include "support/TestEnv.h"

namespace {

constexpr int kRuns = 7;
constexpr double kBarMs = 50;
// The sort menu rebuilds the list after this deliberate pause.
constexpr double kSortDelayMs = 100;

void drain() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// Counts the paints a widget gets, to show an interaction reached it.
struct PaintCount : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

struct Figure {
  const char* name;
  double medianMs;
  const char* note;
};

// setup runs untimed before each run; step is the timed interaction.
double median(const std::function<void()>& setup, const std::function<void()>& step) {
  std::vector<double> ms;
  for (int i = 0; i < kRuns; ++i) {
    if (setup) setup();
    drain();
    QElapsedTimer t;
    t.start();
    step();
    drain();
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // --groups=N: a result of N groups instead of 60,000 (a million-file
  // scan gives about 110,000).
  int groupCount = 60000;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--groups=", 9) == 0) groupCount = std::max(1, std::atoi(argv[i] + 9));
  testsupport::isolateEnvironment();
  testsupport::useLargeOffscreenScreen();
  QApplication qapp(argc, argv);
  auto defaults = std::make_unique<platform::MemoryUserDefaults>();
  AppDelegate app(std::move(defaults));
  app.launch();
  if (!QTest::qWaitForWindowExposed(app.window())) {
    std::fprintf(stderr, "the window was never shown\n");
    return 1;
  }

  engine::ScanState& s = app.scanState();
  review::ResultList& list = app.resultList();
  app.resetViewState();
  auto big = bench::fillLargeResults(s, groupCount);
  list.getDiplayListAndReloadMainList();
  app.makeWindowFor(2);
  list.AutoSelectAction(false);
  app.makeToolbarItem(6);
  auto* view = qobject_cast<review::resultView*>(app.resultViewObj());
  if (!view) {
    std::fprintf(stderr, "no results screen\n");
    return 1;
  }
  drain();
  auto rowOfBig = [&] {
    const auto& d = s.duplicateDisplayArray;
    return static_cast<int64_t>(std::find(d.begin(), d.end(), big) - d.begin());
  };
  auto makeBigCurrent = [&] {
    list.selectGroupRow(rowOfBig());
    view->scrollGroupsTo(rowOfBig());
  };
  makeBigCurrent();
  drain();

  std::vector<Figure> figures;
  QWidget* groups = view->duplicateListMain->viewport();

  PaintCount hoverPaints;
  groups->installEventFilter(&hoverPaints);
  {
    int i = 0;
    figures.push_back({"hover over the 10,000-copy group's row", median(nullptr, [&] {
      const int64_t row = rowOfBig() + (i++ % 2 ? 1 : 0);
      QTest::mouseMove(groups, view->groupRowRect(row).center());
    }), "pointer moves between it and the next row"});
  }
  groups->removeEventFilter(&hoverPaints);
  if (hoverPaints.paints == 0) {
    std::fprintf(stderr, "the hover painted nothing: it never reached the list\n");
    return 1;
  }
  figures.push_back({"repaint of the groups list showing that row", median(nullptr, [&] { groups->repaint(); }),
                     "whole list, not only the hovered row"});

  for (int seg : {1, 2, 0}) {
    static const char* names[] = {"Keep segment None", "Keep segment Keep Newest", "Keep segment Keep Oldest"};
    figures.push_back({names[seg], median([&] {
      makeBigCurrent();
      // Start each run from another segment so the click changes the selection.
      list.keepSegmentAction(seg == 2 ? 1 : 2);
    }, [&] { QTest::mouseClick(view->keepSegment[seg], Qt::LeftButton); }), "10,000-copy group current"});
  }

  figures.push_back({"group check box", median(makeBigCurrent, [&] {
    QTest::mouseClick(view->checkBoxAllDuplicates, Qt::LeftButton);
  }), "10,000-copy group current"});

  // Auto Select over every group, from its menu, and Deselect All.
  QAction* keepOldest = nullptr;
  QAction* keepNewest = nullptr;
  for (QAction* a : view->autoSelectMenu->actions()) {
    if (a->text() == review::resultView::tr("keep Oldest")) keepOldest = a;
    if (a->text() == review::resultView::tr("keep Newest")) keepNewest = a;
  }
  if (!keepOldest || !keepNewest) {
    std::fprintf(stderr, "no Auto Select rules\n");
    return 1;
  }
  figures.push_back({"Auto Select keep Newest", median([&] { keepOldest->trigger(); }, [&] { keepNewest->trigger(); }),
                     "every group"});
  figures.push_back({"Auto Select keep Oldest", median([&] { keepNewest->trigger(); }, [&] { keepOldest->trigger(); }),
                     "every group"});
  figures.push_back({"Deselect All", median([&] { keepOldest->trigger(); },
                                            [&] { QTest::mouseClick(view->deselectAllBtn, Qt::LeftButton); }),
                     "all but one copy of every group selected before"});
  keepOldest->trigger();

  QToolButton* photos = nullptr;
  QToolButton* all = nullptr;
  for (auto* b : view->filterBox->findChildren<QToolButton*>()) {
    const auto tag = b->property("tag").toLongLong();
    if (tag == engine::kKindPhoto) photos = b;
    if (tag == engine::kKindAll) all = b;
  }
  if (!photos || !all) {
    std::fprintf(stderr, "no kind buttons\n");
    return 1;
  }
  figures.push_back({"tab All after Photos", median([&] { QTest::mouseClick(photos, Qt::LeftButton); },
                                                     [&] { QTest::mouseClick(all, Qt::LeftButton); }),
                     ""});

  // The sort's rebuild comes after its pause: timed from the menu item to the
  // rebuilt list, the pause taken off (an upper bound: timers fire late, not early).
  QAction* byName = nullptr;
  QAction* bySize = nullptr;
  for (QAction* a : view->sortMenu->actions()) {
    if (a->isSeparator()) continue;
    if (a->data().toLongLong() == review::kSortName) byName = a;
    if (a->data().toLongLong() == review::kSortTotalSize) bySize = a;
  }
  bool reset = false;
  QObject::connect(view->duplicateListMain->model(), &QAbstractItemModel::modelReset, [&] { reset = true; });
  auto sortAndWait = [&](QAction* a) {
    reset = false;
    a->trigger();
    QElapsedTimer guard;
    guard.start();
    while (!reset && guard.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  };
  figures.push_back({"Name sort (after Total Size)",
                     median([&] { sortAndWait(bySize); }, [&] { sortAndWait(byName); }) - kSortDelayMs,
                     "its 100 ms pause taken off"});

  {
    const char* texts[] = {"album 42/", "backup", "thumb-99", "nothing-matches"};
    int i = 0;
    figures.push_back({"search (text set, then the search action)", median(nullptr, [&] {
      view->searchfieldDuplicate->setText(QString::fromLatin1(texts[i++ % 4]));
      view->searchFilterAction();
    }), "its typing pause not counted"});
    view->searchfieldDuplicate->clear();
    view->searchFilterAction();
  }

  std::printf("%zu groups, selected copies %zu, median of %d runs\n\n", s.duplicateMainArray.size(),
              s.duplicateSelectedArray.size(), kRuns);
  std::printf("| Interaction | Median | Under %.0f ms | |\n|---|---|---|---|\n", kBarMs);
  for (const Figure& f : figures)
    std::printf("| %s | %.1f ms | %s | %s |\n", f.name, f.medianMs, f.medianMs < kBarMs ? "yes" : "NO", f.note);
  app.shutdown();
  return 0;
}
