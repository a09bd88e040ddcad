// Hovering over the groups list repaints the rows under the pointer only:
// with groups of many thousands of copies a whole-list repaint freezes the
// window.
#include <QListView>
#include <QPaintEvent>

#include "engine/Records.h"
#include "results_support.h"
#include "review/ui/resultView.h"
#include "support/QtTestMain.h"

class ResultsHoverTest : public QObject {
  Q_OBJECT

  struct PaintRecorder : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
      return false;
    }
  };

  // Moves the pointer over `to` and waits until that row is painted again.
  static bool hoverOver(QWidget* port, const QRect& to) {
    PaintRecorder seen;
    port->installEventFilter(&seen);
    QTest::mouseMove(port, to.center());
    const bool painted = QTest::qWaitFor([&] { return seen.painted.intersects(to); });
    port->removeEventFilter(&seen);
    return painted;
  }

 private slots:
  void hoverRepaintsNoMoreThanTheRows() {
    engine::ScanState state;
    resultstest::Relay relay;
    resultstest::TimerScheduler scheduler;
    review::ResultList list{state, relay, scheduler};
    for (int g = 0; g < 40; ++g) {
      auto group = std::make_shared<engine::duplicates>();
      for (int c = 0; c < (g == 3 ? 3000 : 2); ++c)
        group->listAll.push_back(engine::duplicateFile::initWithURL("/h/g" + std::to_string(g) + "/c" + std::to_string(c), c));
      group->original = group->listAll.front()->urlFile;
      group->sizeFile = 100;
      group->type = engine::kKindOther;
      state.duplicateMainArray.push_back(group);
    }
    review::resultView view(list);
    relay.screen = &view;
    view.resize(1100, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    list.getDiplayListAndReloadMainList();
    list.AutoSelectAction(false);
    QWidget* viewport = view.duplicateListMain->viewport();
    QVERIFY(hoverOver(viewport, view.groupRowRect(1)));
    PaintRecorder recorder;
    viewport->installEventFilter(&recorder);
    for (int row : {2, 3, 4}) QVERIFY(hoverOver(viewport, view.groupRowRect(row)));
    QTest::qWait(50);  // a stray repaint after the last move has its chance to show
    viewport->removeEventFilter(&recorder);
    QVERIFY2(!recorder.painted.isEmpty(), "the hover repainted nothing: no hover reached the list");
    QRegion rows;
    for (int row = 1; row <= 4; ++row) rows += view.groupRowRect(row);
    QVERIFY2((recorder.painted - rows).isEmpty(), "a hover repainted outside the rows it crossed");

    // The same over the copies of the big group.
    list.selectGroupRow(3);
    QListView* copies = view.sameList;
    QWidget* copiesPort = copies->viewport();
    auto copyRect = [&](int r) { return copies->visualRect(copies->model()->index(r, 0)); };
    QVERIFY(hoverOver(copiesPort, copyRect(1)));
    PaintRecorder copyRecorder;
    copiesPort->installEventFilter(&copyRecorder);
    for (int r : {2, 3}) QVERIFY(hoverOver(copiesPort, copyRect(r)));
    QTest::qWait(50);  // a stray repaint after the last move has its chance to show
    copiesPort->removeEventFilter(&copyRecorder);
    QRegion copyRows;
    for (int r = 1; r <= 3; ++r) copyRows += copyRect(r);
    QVERIFY(!copyRecorder.painted.isEmpty());
    QVERIFY2((copyRecorder.painted - copyRows).isEmpty(), "a hover repainted outside the copy rows it crossed");
  }
};

TWINSWEEP_QTEST_MAIN(ResultsHoverTest)
#include "results_hover.moc"
