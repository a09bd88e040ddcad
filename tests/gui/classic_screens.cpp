// The classic window's screens over a small scanned tree: the status popover
// and the start hint, the group list's keys, the folder list's drop tint and
// sliding rows, the screens' fades, the reference-copy command, the
// other-library panel and the completion panel over the review window.
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QUrl>

#include "classic/ui/ClassicWindow.h"
#include "classic/ui/CongoPanel.h"
#include "classic/ui/StatusWindow.h"
#include "engine/ScanSettings.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/ViewAnimations.h"
#include "removal/ui/DeletingPanel.h"
#include "support/QtTestMain.h"
#include "support/TestEnv.h"

using classic::ui::ClassicWindow;

namespace {
// The two contents differ in length and in bytes, so they form separate groups, and both lie well
// above the 1 KiB threshold set in the fixture.
const std::string kA(80 * 1024, 'a');
const std::string kB(90 * 1024, 'b');

// The caller owns the returned object. Drag events only keep a pointer to it, so it has to outlive
// them.
QMimeData* urlsOf(const std::vector<std::string>& paths) {
  auto* mime = new QMimeData;
  QList<QUrl> urls;
  for (const auto& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
  mime->setUrls(urls);
  return mime;
}
}  // namespace

class ClassicScreensTest : public QObject {
  Q_OBJECT

  struct Fixture {
    // Declared first and so destroyed last: the folder is still there while the window shuts down.
    testsupport::TempDir tree;
    platform::MemoryUserDefaults defaults;
    engine::ScanSettings settings;
    std::unique_ptr<ClassicWindow> w;
    Fixture() {
      defaults.setNumber("SkipLessThen", 5.0);  // 1 KiB
      defaults.setTexts("ignoreFolderList", {});
      // Swallows the notifications, which none of these tests look at.
      platform::ui::setNotificationHook([](const platform::ui::UserNotification&) {});
      w = std::make_unique<ClassicWindow>(settings, defaults);
      w->resize(1180, 720);
      w->show();
    }
    ~Fixture() {
      w.reset();
      platform::ui::setNotificationHook({});
    }
    // Groups {a1, a2, a3} and {b1, b2}, on the result screen.
    void scanAndShowResults() {
      // Three files of one content and two of the other give the two rows awaited below. Their
      // order is not checked here, so a test that needs the larger group has to look for it.
      for (const char* n : {"a1", "a2", "a3"}) testsupport::writeFile(tree / (std::string("in/") + n), kA);
      for (const char* n : {"b1", "b2"}) testsupport::writeFile(tree / (std::string("in/") + n), kB);
      QSignalSpy done(w.get(), &ClassicWindow::scanFinished);
      w->addItems({tree / "in"});
      QTRY_VERIFY(w->_scan->isEnabled());
      w->_scan->click();
      QVERIFY(done.wait(10000));
      QCOMPARE(done.last().at(0).toBool(), true);
      w->_showDuplicate->click();
      QTRY_VERIFY_WITH_TIMEOUT(w->baseFileList->model()->rowCount() == 2, 4000);
      QTRY_VERIFY(w->duplicateFileList->count() > 0);
    }
    void selectGroup(int row) {
      // Goes through the model instead of a click. The copy list must match the group at once, as
      // the comparison does not wait.
      w->model().selectGroupRow(row);
      QCOMPARE(w->duplicateFileList->count(), static_cast<int>(w->model().currentGroup()->listAll.size()));
    }
    bool checkBoxOn(int row) {
      // A row without a cell widget reads as not checked instead of crashing.
      auto* cell = w->duplicateFileList->itemWidget(w->duplicateFileList->item(row));
      return cell && cell->findChild<QCheckBox*>("Check")->isChecked();
    }
  };

 private slots:
  // With nothing listed, the start hint shows, menu item 14 is refused and the popover stays
  // closed even when asked for. Listing one folder reverses all three.
  void statusPopoverWaitsForAClassicScan() {
    Fixture f;
    QVERIFY(f.w->showsStartHint());
    QVERIFY(!f.w->validateMenuItem(14, false));
    f.w->showStatusWindow();
    QVERIFY(!f.w->statusWindow()->isVisible());
    // Items listed: the hint gives way and the popover opens.
    f.w->addItems({f.tree.path()});
    QTRY_VERIFY(!f.w->showsStartHint());
    QVERIFY(f.w->validateMenuItem(14, false));
    f.w->showStatusWindow();
    QVERIFY(f.w->statusWindow()->isVisible());
    f.w->statusWindow()->closein();
  }

  void setAsOriginalKeepsEachCopyOnce_data() {
    // The rows selected before the change and those expected after it. The new reference copy must
    // not stay selected: if row 1 was selected, row 0 stands in for it, and if row 0 was selected
    // as well it still appears only once. Row 2 is untouched.
    QTest::addColumn<QList<int>>("selectedRows");
    QTest::addColumn<QList<int>>("afterRows");
    // Row 0 is the reference copy; row 1 becomes it.
    QTest::newRow("both selected") << QList<int>{0, 1} << QList<int>{0};
    QTest::newRow("new one selected") << QList<int>{1} << QList<int>{0};
    QTest::newRow("new one not selected") << QList<int>{0} << QList<int>{0};
    QTest::newRow("another selected") << QList<int>{2} << QList<int>{2};
  }
  void setAsOriginalKeepsEachCopyOnce() {
    QFETCH(QList<int>, selectedRows);
    QFETCH(QList<int>, afterRows);
    Fixture f;
    f.scanAndShowResults();
    // Looks for the group of three instead of assuming its position. The loop has no bound of its
    // own and relies on the scan having found that group.
    int three = 0;
    while (f.w->scanState().duplicateDisplayArray[static_cast<size_t>(three)]->listAll.size() != 3) ++three;
    f.selectGroup(three);
    auto g = f.w->model().currentGroup();
    // A copy of the list, so that rows 0 to 2 keep naming the same files whatever the command does
    // to the group.
    const auto entries = g->listAll;
    QCOMPARE(g->original, entries[0]->urlFile);
    for (int r : selectedRows) QVERIFY(f.w->model().addInSelectedDuplicateList(r));
    // Stands in for the right click: the command takes its row from here.
    f.w->model().selRowRightClick = 1;
    f.w->SetAsOriginal();
    QCOMPARE(g->original, entries[1]->urlFile);
    const auto& sel = f.w->scanState().duplicateSelectedArray;
    QCOMPARE(sel.size(), static_cast<size_t>(afterRows.size()));
    for (int r = 0; r < 3; ++r) {
      const bool wanted = afterRows.contains(r);
      // Counting, not just searching, also catches a copy that is entered twice. The long literals
      // match the type std::count returns, since QCOMPARE wants both sides alike.
      QCOMPARE(std::count(sel.begin(), sel.end(), entries[static_cast<size_t>(r)]), wanted ? 1L : 0L);
      QCOMPARE(f.checkBoxOn(r), wanted);
    }
  }

  // Up and Down move the current row and ReloadRow with it; the other keys tried must change
  // neither.
  void groupListTakesArrowKeysOnly() {
    Fixture f;
    f.scanAndShowResults();
    auto* list = f.w->baseFileList;
    list->setFocus();
    QCOMPARE(f.w->model().ReloadRow, int64_t{0});
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(f.w->model().ReloadRow, int64_t{1});
    // Keys a list would otherwise act on: home, page up, type-to-select.
    for (Qt::Key k : {Qt::Key_Home, Qt::Key_PageUp, Qt::Key_A, Qt::Key_Space}) {
      QTest::keyClick(list, k);
      QCOMPARE(f.w->model().ReloadRow, int64_t{1});
      QCOMPARE(list->currentIndex().row(), 1);
    }
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(f.w->model().ReloadRow, int64_t{0});
    // Pressed on row 0 of two, where a list acting on End would move to row 1.
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->currentIndex().row(), 0);
  }

  void folderListTintsWhileADragHovers() {
    Fixture f;
    testsupport::makeDirs(f.tree / "x");
    auto* list = f.w->foldersScrollview;
    auto* viewport = list->viewport();
    const QColor plain = viewport->palette().color(QPalette::Base);
    // Held by the test, because the three drag events and the drop share it.
    std::unique_ptr<QMimeData> mime(urlsOf({f.tree / "x"}));
    const QPoint at(40, 20);
    auto tinted = [&] { return list->property("dropHighlight").toBool(); };

    QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    // Sent to the viewport, which is where an item view receives its drag events.
    QCoreApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    QVERIFY(tinted());
    QCOMPARE(viewport->palette().color(QPalette::Base).alphaF(), 0.2f);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(viewport, &leave);
    QVERIFY(!tinted());
    QCOMPARE(viewport->palette().color(QPalette::Base), plain);

    // The same event serves again: the leave cleared the tint, and this time the drop has to clear
    // it.
    QCoreApplication::sendEvent(viewport, &enter);
    QVERIFY(tinted());
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    QVERIFY(!tinted());
    // The tint goes at once, but the dropped folder may reach the scanner later, so this is
    // polled.
    QTRY_COMPARE(f.w->scanner().mainArray.size(), size_t{1});

    // Refused during a scan, and then without a tint.
    f.w->scanState().isScanRunning = true;
    QDragEnterEvent refused(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &refused);
    QVERIFY(!refused.isAccepted());
    QVERIFY(!tinted());
    // Put back by hand, as no scan is there to end and clear it.
    f.w->scanState().isScanRunning = false;
  }

  void removedFolderRowsSlideOut() {
    Fixture f;
    for (const char* n : {"a", "b"}) testsupport::makeDirs(f.tree / n);
    f.w->addItems({f.tree / "a", f.tree / "b"});
    auto* list = f.w->foldersScrollview;
    // Row positions mean something only once the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(f.w.get()));
    QTRY_VERIFY(!list->visualItemRect(list->item(0)).isEmpty());  // the rows are laid out
    // Taken before the removal, as the place where the sliding picture must start.
    const QRect row0 = list->visualItemRect(list->item(0));
    list->itemWidget(list->item(0))->findChild<QToolButton*>("remove")->click();
    // The scanner's list shrinks immediately, while the visible row stays until its slide is over;
    // the count of one is therefore awaited at the end.
    QCOMPARE(f.w->scanner().mainArray, std::vector<std::string>{f.tree / "b"});
    // The picture deletes itself at the end of its slide, which a loaded machine may reach between polls.
    QPointer<QLabel> sliding = list->viewport()->findChild<QLabel*>("slidingRow");
    QVERIFY(sliding);
    QCOMPARE(sliding->geometry().top(), row0.top());
    QTRY_VERIFY(!sliding || sliding->x() > row0.left() + row0.width() / 2);
    QTRY_VERIFY(!list->viewport()->findChild<QLabel*>("slidingRow"));
    QTRY_COMPARE(list->count(), 1);
  }

  void screensFadeAsTheySlide() {
    Fixture f;
    f.scanAndShowResults();
    QTRY_VERIFY(f.w->findChild<QWidget*>("mainScreen")->isHidden());
    // Both screens are looked up once and followed through the change, first at rest and then
    // while they move.
    auto* main = f.w->findChild<QWidget*>("mainScreen");
    auto* result = f.w->findChild<QWidget*>("ResultScreen");
    QCOMPARE(platform::ui::widgetOpacity(result), 1.0);
    QCOMPARE(platform::ui::widgetOpacity(main), 1.0);  // reset once out of sight

    f.w->setViewsFor("Main");
    // The screen coming back starts from nothing and ends fully shown.
    QVERIFY(platform::ui::widgetOpacity(main) < 0.5);
    QTRY_COMPARE(platform::ui::widgetOpacity(main), 1.0);
    // The old screen is still visible when the new one is fully shown, so the two fades do not end
    // together.
    QVERIFY(result->isVisible());
    // The screen left behind fades out, then hides.
    QTRY_VERIFY(platform::ui::widgetOpacity(result) < 1.0);
    QTRY_VERIFY(result->isHidden());
    QCOMPARE(main->x(), 0);
    // Once hidden, the result screen is parked just right of the main one, a full width away.
    QCOMPARE(result->x(), main->width());
  }

  void otherLibraryPanelTakesOneItem() {
    Fixture f;
    f.w->ScanIphotoPictures();
    QDialog* alert = f.w->photoLibraryAlert();
    QVERIFY(alert);
    alert->findChild<QComboBox*>("accessoryView")->setCurrentIndex(1);  // the photo manager library
    alert->findChild<QPushButton*>("Select")->click();
    QFileDialog* panel = nullptr;
    QTRY_VERIFY((panel = f.w->findChild<QFileDialog*>("otherLibraryPanel")) != nullptr);
    // One existing item can be chosen, and the list view has to agree by allowing a single
    // selection.
    QCOMPARE(panel->fileMode(), QFileDialog::ExistingFile);
    auto* view = panel->findChild<QAbstractItemView*>("listView");
    QVERIFY(view);
    QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
    // Closes the panel without a choice, so no scan starts.
    panel->reject();
  }

  void completionPanelSitsOnTheReviewWindowUntilItCloses_data() {
    QTest::addColumn<bool>("scanAgain");
    QTest::newRow("scan again") << true;
    QTest::newRow("escape") << false;
  }
  // Both ways of closing have to follow the same order: the completion panel vanishes immediately
  // and the review window some time after it. Only the scan again case then waits for a new scan.
  void completionPanelSitsOnTheReviewWindowUntilItCloses() {
    QFETCH(bool, scanAgain);
    Fixture f;
    f.scanAndShowResults();
    // Either group will do, since both have a row 1 to select.
    f.selectGroup(0);
    QVERIFY(f.w->model().addInSelectedDuplicateList(1));
    f.w->ShowSelected();
    auto* review = qobject_cast<DeletingPanel*>(f.w->reviewWindow());
    QVERIFY(review);
    QTRY_VERIFY(review->isVisible());
    review->runRemoval(removal::RemovalMethod::PermanentDelete);
    classic::ui::congoPanel* congo = nullptr;
    // The null test comes before isVisible() because the panel does not exist until the removal is
    // done.
    QTRY_VERIFY((congo = f.w->completionPanel()) != nullptr && congo->isVisible());
    // Being window-modal to its parent, the panel blocks the review window beneath it while both
    // are visible.
    QCOMPARE(congo->parentWidget(), review);
    QCOMPARE(congo->windowModality(), Qt::WindowModal);
    QVERIFY(review->isVisible());
    // The panel goes first, the review window 0.2 s later.
    QSignalSpy done(f.w.get(), &ClassicWindow::scanFinished);
    // The spy above is created before this click, so the signal of the new scan cannot be missed.
    if (scanAgain) congo->rescanBTN->click();
    else QTest::keyClick(congo, Qt::Key_Escape);
    // No polling here: both checks run before the delayed closing of the review window can take
    // place.
    QVERIFY(!congo->isVisible());
    QVERIFY(review->isVisible());
    QTRY_VERIFY(!review->isVisible());
    if (scanAgain) QVERIFY(done.wait(10000));
  }
};

TWINSWEEP_QTEST_MAIN(ClassicScreensTest)
#include "classic_screens.moc"
