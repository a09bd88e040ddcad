// The classic window's own widgets: the striped bar, the status popover, the
// path bar, the preview window, and the folder screen's list and toolbar.
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>
#include <QUrl>

#include "classic/ui/ClassicWindow.h"
#include "classic/ui/PathDisplay.h"
#include "classic/ui/QuickLookWindow.h"
#include "classic/ui/StatusWindow.h"
#include "classic/ui/StripedProgressBar.h"
#include "engine/ScanSettings.h"
#include "support/QtTestMain.h"
#include "support/TestEnv.h"

using namespace classic::ui;

// Each slot builds its own widgets, drives them through direct calls or Qt events sent by hand,
// and reads the outcome back from the same objects, so no state passes from one slot to the next.
// Results that arrive through timers or queued work are awaited with the QTRY_ macros, while plain
// checks mark what must hold as soon as a call returns. The folder list is followed on two sides,
// in the rows on screen and in the scanner's mainArray, whose order has to match what was added,
// dropped and removed.
class ClassicWidgetsTest : public QObject {
  Q_OBJECT

 private slots:
  void stripedBarRefusesValuesOutsideTheRange() {
    StripedProgressBar bar;
    QVERIFY(bar.setDoubleValue(0.5));
    // NaN needs its own case: every ordered comparison with it is false, so a test for "below 0 or
    // above 1" alone would let it in. After each refusal the earlier 0.5 must still stand.
    for (double bad : {-0.01, 1.01, std::nan("")}) {
      QVERIFY(!bar.setDoubleValue(bad));
      QCOMPARE(bar.doubleValue(), 0.5);
    }
    // The upper end belongs to the range: 1.0 is accepted while 1.01 is not.
    QVERIFY(bar.setDoubleValue(1.0));
    bar.resize(300, 20);
    bar.show();
    QVERIFY(bar.isAnimating());
    const double a = bar.stripeOffset();
    // The stripes move only while the event loop runs, which QTRY_VERIFY keeps turning until the
    // offset has changed.
    QTRY_VERIFY(bar.stripeOffset() != a);
    // The range is half open: the offset may be 0 but has to wrap before it reaches kTileWidth.
    QVERIFY(bar.stripeOffset() >= 0 && bar.stripeOffset() < StripedProgressBar::kTileWidth);
    bar.fadeOut();
    QTRY_VERIFY(bar.isHidden());
    // Hiding at the end of the fade must also stop the stripes.
    QVERIFY(!bar.isAnimating());
  }

  // The window reads the counters it was built with each time set() is called, so later changes to
  // c show up without a new window. c is declared first and therefore outlives w.
  void statusPopoverFigures() {
    engine::ScanCounters c;
    StatusWindow w(c);
    w.set();
    QCOMPARE(w.spaceWastedText(), QString("0 byte"));
    c.totalCount = 12;
    c.totalDuplicateCount = 3;
    // Sizes use decimal units: 1500000 / 1000000 gives "1.5 MB".
    c.wastedSpaceDuplicates = 1500000;
    c.totalDuplicateCountFiles = 4;
    c.totalDuplicateCountTemp = 8;
    // With setFlo(true) the bar stays at 0.0 although the counters below it already hold 8 and 4;
    // the texts are filled in all the same.
    w.setFlo(true);
    w.set();
    QCOMPARE(w.totalScanText(), QString("12"));
    QCOMPARE(w.duplicateFoundText(), QString("3"));
    QCOMPARE(w.spaceWastedText(), QString("1.5 MB"));
    QCOMPARE(w.progressBar()->doubleValue(), 0.0);
    // Now the bar takes the ratio of the two file counters, 8 / 4 = 2, held to 1.0. The wait
    // allows the bar time to get there.
    w.setFlo(false);
    w.set();
    QTRY_COMPARE(w.progressBar()->doubleValue(), 1.0);  // a ratio above 1 fills the bar
    // 0 / 4 gives 0, and the plain compare requires the bar to be back at 0.0 as soon as set()
    // returns.
    c.totalDuplicateCountTemp = 0;
    w.set();
    QCOMPARE(w.progressBar()->doubleValue(), 0.0);

    QWidget anchor;
    anchor.resize(80, 30);
    anchor.show();
    w.showPopup(&anchor);
    QVERIFY(w.isVisible());
    const QPoint at = w.pos();
    // The anchor moves by 200 pixels so that placing the popover a second time would show up in
    // its position.
    anchor.move(anchor.pos() + QPoint(200, 0));
    w.showPopup(&anchor);
    QCOMPARE(w.pos(), at);  // already shown: nothing changes
    w.closein();
    QVERIFY(!w.isVisible());
  }

  void pathBarSelectsInsteadOfNavigating() {
    pathDisplay bar;
    bar.setPath("/home/u/Pictures/a.jpg");
    // The leading slash yields no component of its own, so an absolute path with four names gives
    // exactly four titles.
    QCOMPARE(bar.componentTitles(), QStringList({"home", "u", "Pictures", "a.jpg"}));
    bar.resize(400, 24);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy clicked(&bar, &pathDisplay::clicked);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(60, 12));  // on a folder component
    QCOMPARE(clicked.count(), 1);
    // At 400 pixels all four components fit, which makes the count after the narrower resize
    // meaningful.
    QCOMPARE(bar.hiddenComponents(), 0);
    bar.resize(90, 24);
    // repaint() paints at once, where resize() leaves painting to the event loop, so the count
    // read next belongs to the 90 pixel width.
    bar.repaint();
    QVERIFY(bar.hiddenComponents() > 0);  // the leading folders give way first
  }

  void previewWindowTogglesOnTheSameItem() {
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "a.txt", "hello");
    QuickLookWindow w;
    w.QuickLookIn(dir / "a.txt");
    QVERIFY(w.isVisible());
    QCOMPARE(w.quicklookurl(), dir / "a.txt");
    // An equal path while the window is visible closes it instead of loading the file again.
    w.QuickLookIn(dir / "a.txt");
    QVERIFY(!w.isVisible());
  }

  void folderListAddsDropsAndRemoves() {
    testsupport::TempDir dir;
    for (const char* n : {"a", "b", "c", "d", "e"}) testsupport::makeDirs(dir / n);
    platform::MemoryUserDefaults defaults;
    engine::ScanSettings settings;
    ClassicWindow w(settings, defaults);
    w.show();
    QVERIFY(!w._scan->isEnabled());
    QCOMPARE(w.bottomStatusText(), QString("Add or Drag Files and Folders"));
    w.addItems({dir / "a", dir / "b"});
    // Added folders take effect a little later, so the button's state is awaited.
    QTRY_VERIFY(w._scan->isEnabled());

    // Three items dropped onto row 1, one of them already listed.
    auto* viewport = w.foldersScrollview->viewport();
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(dir / "c")),
                   QUrl::fromLocalFile(QString::fromStdString(dir / "d")),
                   QUrl::fromLocalFile(QString::fromStdString(dir / "a"))});
    // visualItemRect() answers in viewport coordinates, which is why the events below go to the
    // viewport and not to the list itself.
    const QPoint onRow1 = w.foldersScrollview->visualItemRect(w.foldersScrollview->item(1)).center();
    QDragEnterEvent enter(onRow1, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers before it returns, so the accepted flag can be read on the next line.
    // The events don't own the mime data; the test deletes it once the drop has been taken.
    QCoreApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(onRow1, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    QTRY_COMPARE(w.scanner().mainArray.size(), size_t(4));
    // From {a, b}, dropping c, d and a on row 1 inserts c and d at index 1 and skips a, which is
    // already listed: {a, c, d, b}.
    QCOMPARE(w.scanner().mainArray, (std::vector<std::string>{dir / "a", dir / "c", dir / "d", dir / "b"}));
    delete mime;
    auto* mime2 = new QMimeData;
    mime2->setUrls({QUrl::fromLocalFile(QString::fromStdString(dir / "e"))});

    // Delete key on row 0, then the remove button of the new row 0.
    w.foldersScrollview->setCurrentRow(0);
    w.foldersScrollview->setFocus();
    // Removes a, leaving {c, d, b}.
    QTest::keyClick(w.foldersScrollview, Qt::Key_Delete);
    QTRY_COMPARE(w.foldersScrollview->count(), 3);
    // The list is built again a moment later, each button with its new row.
    QPointer<QWidget> before = w.foldersScrollview->itemWidget(w.foldersScrollview->item(0));
    // The pointer turns null when the old row widget is destroyed. Clicking before that would use
    // a button of the list about to be replaced.
    QTRY_VERIFY(!before);
    auto* cell = w.foldersScrollview->itemWidget(w.foldersScrollview->item(0));
    cell->findChild<QToolButton*>("remove")->click();
    // Row 0 was c by now, so {d, b} remains.
    QTRY_COMPARE(w.scanner().mainArray, (std::vector<std::string>{dir / "d", dir / "b"}));

    // Refused while a scan runs.
    w.scanState().isScanRunning = true;
    QDragEnterEvent refused(onRow1, Qt::CopyAction, mime2, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &refused);
    QVERIFY(!refused.isAccepted());
    QDropEvent drop2(onRow1, Qt::CopyAction, mime2, Qt::LeftButton, Qt::NoModifier);
    // The drop is sent even though the drag was refused, so the drop handler has to check for a
    // running scan on its own.
    QCoreApplication::sendEvent(viewport, &drop2);
    QTest::qWait(200);  // a drop is taken 100 ms after it lands: past that, nothing came
    QCOMPARE(w.scanner().mainArray.size(), size_t(2));
    w.scanState().isScanRunning = false;
    delete mime2;
  }

  void toolbarStates() {
    platform::MemoryUserDefaults defaults;
    engine::ScanSettings settings;
    ClassicWindow w(settings, defaults);
    w.SetToolBarBTNFor("Pscan");
    QVERIFY(!w._Add->isEnabled() && !w._scan->isEnabled() && !w._iPhoto->isEnabled());
    QVERIFY(w.StatusWindowBTN->isEnabled());
    w.SetToolBarBTNFor("Cscan");
    // The same _Add button serves two purposes: in this state it is enabled and reads "Back".
    QVERIFY(w._Add->isEnabled() && w.ResetNewScanBTN->isEnabled() && !w._Remove->isEnabled());
    QCOMPARE(w._Add->text(), QString("Back"));
    w.SetToolBarBTNFor("bogus");  // changes nothing
    QCOMPARE(w._Add->text(), QString("Back"));
    w.SetToolBarBTNFor("main");
    QVERIFY(w._Add->isEnabled() && w._iPhoto->isEnabled() && !w._showDuplicate->isEnabled());
    // Both calls run in the state left by "main" and pass the same false, so only the item number
    // decides the answer.
    QVERIFY(!w.validateMenuItem(22, false));
    QVERIFY(w.validateMenuItem(13, false));
  }
};

TWINSWEEP_QTEST_MAIN(ClassicWidgetsTest)
#include "classic_widgets.moc"
