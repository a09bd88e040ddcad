// The application shell driven through its real widgets: launch, the folder
// list, a scan to its end on both roads, start over, window sizes, menu
// validation, drops, cancel and the home-folder flow.
#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QToolButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDesktopServices>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "classic/ui/ClassicWindow.h"
#include "app/CustomViews.h"
#include "app/RatingPrompt.h"
#include "app/mainView.h"
#include "app/progressView.h"
#include "app/toolBarView.h"
#include "platform/FileFacts.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "review/SizeFormat.h"
#include "support/QtTestMain.h"
#include "support/LogCapture.h"

using testsupport::LogCapture;

namespace {

// The window-size table needs a screen larger than the results window; the
// offscreen platform's default screen is 800 x 600.
const bool kLargeScreen = testsupport::useLargeOffscreenScreen();


// Keeps the settings in memory, so a test neither reads nor changes stored preferences and starts
// from the same values each time.
std::unique_ptr<platform::UserDefaults> testDefaults() {
  auto d = std::make_unique<platform::MemoryUserDefaults>();
  d->setNumber("SkipLessThen", 0);  // the small files of the test trees count
  return d;
}

// Creates the parent folders first, as QFile does not. The file is closed, and so flushed, when
// the function returns. A failed QVERIFY leaves just this helper, not the test that called it,
// although the test is marked as failed.
void write(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  QFile f(QString::fromStdString(path));
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Gives the widget in column 0 of the folder list, or null when that row holds none. Ask again
// after the list changes, because row numbers shift.
rowFolderList* row(AppDelegate& app, int r) {
  return qobject_cast<rowFolderList*>(app.mainViewObj()->mainScanList()->tableView()->cellWidget(r, 0));
}

QString statusText(AppDelegate& app) { return app.toolBarViewObj()->textProgress()->text(); }

// QRect::center() works from the last pixel inside: for a width of 540 at x = 0 it gives 269, this
// gives 270. Half the size is what a window keeping its centre has to preserve.
QPoint centre(const QRect& r) { return {r.x() + r.width() / 2, r.y() + r.height() / 2}; }

// The caller owns the result and has to keep it until the drag and drop events that point to it
// are done.
QMimeData* urlsOf(const std::vector<std::string>& paths) {
  auto* mime = new QMimeData;
  QList<QUrl> urls;
  for (const auto& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
  mime->setUrls(urls);
  return mime;
}

// Stands in for the browser.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public slots:
  // A slot taking one QUrl, because QDesktopServices calls its handler by name through the
  // meta-object system.
  void open(const QUrl& url) { opened << url; }
};

}  // namespace

// Runs the whole application object inside the test, with a new one for each case. Two numbers
// describe where it stands. typewindow is the screen: 0 folder list, 1 progress, 2 results.
// typetoolbar is the step: 0 no folders, 1 folders listed, 2 scanning, 3 ended without duplicates,
// 4 ended with duplicates, 5 results with nothing selected. Next and Back act according to the
// step, so the tests check both numbers after each press before going on.
class ShellAppTest : public QObject {
  Q_OBJECT

 private slots:
  void launchState() {
    AppDelegate app(testDefaults());
    app.launch();
    // The shared pointer must name the instance made by this test, not one left from an earlier
    // case.
    QCOMPARE(AppDelegate::shared(), &app);
    QCOMPARE(app.window()->size(), QSize(540, 500));
    QCOMPARE(app.typewindow, 0);
    QCOMPARE(app.typetoolbar, 0);
    QVERIFY(app.nextButton()->isVisible());
    // With no folders there is nothing to scan, so the button shows but cannot be pressed.
    QVERIFY(!app.nextButton()->isEnabled());
    QCOMPARE(app.nextButton()->text(), QString("Start Scan"));
    QVERIFY(app.backButton()->isHidden());
    QCOMPARE(statusText(app), QString("Select folders to scan."));
    QVERIFY(!app.mainViewObj()->mainScanList()->isVisible());  // the placeholder shows instead
    // The settings window already exists after launch but stays hidden.
    QVERIFY(app.setting() != nullptr);
    QVERIFY(!app.setting()->isVisible());
  }

  // Folders in, Return, a scan to its end with duplicates, the results, and
  // New Scan back to an empty list.
  void mainRoadWithDuplicates() {
    testsupport::TempDir tree;
    // Two files with the same 5000 bytes in different folders make the one group; the third file
    // has content of its own.
    const std::string content(5000, 'd');
    write(tree / "a/one.bin", content);
    write(tree / "b/two.bin", content);
    write(tree / "b/unique.txt", "only once");
    AppDelegate app(testDefaults());
    app.launch();
    // The Return key pressed below is meant for the active window, so activation is awaited first.
    QVERIFY(QTest::qWaitForWindowActive(app.window()));
    mainView* screen = app.mainViewObj();

    LogCapture log;
    // The third path is the first one again with a trailing slash, and it must not make a third
    // row.
    screen->checkAndReloadTableView({tree / "a", tree / "b", tree / "a/"});
    QCOMPARE(screen->folderList.size(), size_t(2));
    // One call writes one log line, however many folders it adds.
    QCOMPARE(log.count("added"), 1);
    QCOMPARE(app.typetoolbar, 1);
    QVERIFY(app.nextButton()->isEnabled());
    QVERIFY(screen->mainScanList()->isVisible());
    QCOMPARE(row(app, 0)->nameFolder->text(), QString("a"));
    QCOMPARE(row(app, 1)->SizeFolder->text(), QString("Calculating..."));
    // The expected value is measured the same way, as allocated size on disk, because that depends
    // on the file system and cannot be a constant.
    const auto bSize = platform::contentSize(tree / "b", platform::SizeResource::Allocated).bytes;
    // Sizes are worked out in the background, so the row shows its placeholder until the figure
    // arrives.
    QTRY_COMPARE(row(app, 1)->SizeFolder->text(),
                 QString::fromStdString(review::convertNumberToString(static_cast<int64_t>(bSize))));

    // Taken before the scan starts, since the window shrinks from 500 to 240 in height and must do
    // so around its centre.
    const QPoint before = centre(app.window()->geometry());
    QTest::keyClick(app.window(), Qt::Key_Return);
    QCOMPARE(app.typewindow, 1);
    QCOMPARE(app.window()->size(), QSize(540, 240));
    QCOMPARE(centre(app.window()->geometry()), before);
    // State 4 means the scan ended with duplicates; the limit is 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(app.typetoolbar, 4, 20000);
    QVERIFY(!app.isScanRunning());
    // Both timers must have stopped, or they would go on updating a screen whose scan is over.
    QVERIFY(!app.scanTimer()->isActive());
    QVERIFY(!app.refreshStatusTimer()->isActive());

    const auto& counters = app.scanState().counters;
    progressView* progress = app.progressViewObj();
    // Counts every file of the group, the original included: two files, not one surplus copy.
    QCOMPARE(counters.totalDuplicateCount.load(), uint64_t(2));
    QCOMPARE(progress->duplicateCount()->text(), QString("2"));
    QCOMPARE(progress->scannCount()->text(), QLocale().toString(static_cast<qlonglong>(counters.totalCount.load())));
    // Three files were written, so a lower total would mean that the scan had skipped one.
    QVERIFY(counters.totalCount.load() >= 3);
    QCOMPARE(progress->duplicateSize()->text(),
             QString::fromStdString(review::convertNumberToString(
                 static_cast<int64_t>(counters.wastedSpaceDuplicates.load()))));
    // Rules out that the comparison above held merely because both sides were zero.
    QVERIFY(progress->duplicateSize()->text() != "0 Byte");
    QCOMPARE(statusText(app), QString("Done Scanning"));
    QVERIFY(!progress->cancelButton()->isVisible());
    QCOMPARE(app.toolBarViewObj()->indicator()->value(), app.toolBarViewObj()->indicator()->maximum());
    QVERIFY(app.nextButton()->isEnabled());
    // The button now shows an image and no text, so the accessible name is what tells a screen
    // reader its purpose.
    QVERIFY(app.nextButton()->text().isEmpty());  // the image button
    QCOMPARE(app.nextButton()->accessibleName(), QString("Next"));
    QVERIFY(app.backButton()->isHidden());

    QTest::mouseClick(app.nextButton(), Qt::LeftButton);
    QCOMPARE(app.typewindow, 2);
    QCOMPARE(app.typetoolbar, 5);
    QVERIFY(app.nextButton()->isVisible());
    QVERIFY(!app.nextButton()->isEnabled());  // Move to Trash waits for a selection
    QVERIFY(app.backButton()->isVisible());
    QVERIFY(statusText(app).contains("2 Duplicates. Total: "));
    QVERIFY(statusText(app).contains("Select duplicates for removal."));
    // The two duplicates form a single group, hence one row.
    QCOMPARE(app.scanState().duplicateDisplayArray.size(), size_t(1));

    QCOMPARE(app.nextButton()->accessibleName(), QString("Move to Trash"));
    QCOMPARE(app.backButton()->accessibleName(), QString("New Scan"));
    // New Scan has to undo everything: the folders, the window size, the toolbar step and the
    // counters shown on the hidden progress screen.
    QTest::mouseClick(app.backButton(), Qt::LeftButton);
    QCOMPARE(app.typewindow, 0);
    QCOMPARE(app.typetoolbar, 0);
    QVERIFY(screen->folderList.empty());
    QCOMPARE(app.window()->size(), QSize(540, 500));
    QCOMPARE(progress->scannCount()->text(), QString("0"));
    QCOMPARE(progress->duplicateSize()->text(), QString("0 Byte"));
    QCOMPARE(progress->duplicateCount()->text(), QString("0"));
    QCOMPARE(statusText(app), QString("Select folders to scan."));
  }

  void scanWithoutDuplicates() {
    testsupport::TempDir tree;
    // Five bytes against seventeen: the files differ in size as well as in content.
    write(tree / "x/first.txt", "first");
    write(tree / "x/second.txt", "second, different");
    AppDelegate app(testDefaults());
    app.launch();
    app.mainViewObj()->checkAndReloadTableView({tree / "x"});
    QTest::mouseClick(app.nextButton(), Qt::LeftButton);
    // Starting the scan sets state 2 within the click; state 3 is awaited next.
    QCOMPARE(app.typetoolbar, 2);
    QTRY_COMPARE_WITH_TIMEOUT(app.typetoolbar, 3, 20000);
    QCOMPARE(app.typewindow, 1);
    QCOMPARE(statusText(app), QString("No duplicates found."));
    QCOMPARE(app.progressViewObj()->duplicateSize()->text(), QString("0 Byte"));
    // No results to go on to, so Next is hidden and Back is the one way out.
    QVERIFY(app.nextButton()->isHidden());
    QVERIFY(app.backButton()->isVisible());
    QVERIFY(app.backButton()->isEnabled());

    QCOMPARE(app.backButton()->accessibleName(), QString("Start Again"));
    QTest::mouseClick(app.backButton(), Qt::LeftButton);
    QCOMPARE(app.typewindow, 0);
    QCOMPARE(app.typetoolbar, 0);
    QVERIFY(app.mainViewObj()->folderList.empty());
  }

  void returnNeedsFolders() {
    AppDelegate app(testDefaults());
    app.launch();
    QVERIFY(QTest::qWaitForWindowActive(app.window()));
    LogCapture log;
    // With no folders listed, Return must not start a scan.
    QTest::keyClick(app.window(), Qt::Key_Return);
    QCOMPARE(app.typewindow, 0);
    QCOMPARE(app.typetoolbar, 0);
    QVERIFY(!app.isScanRunning());
    // Next pressed in a state without a meaning only logs.
    app.nextButtonAction_toolbar();
    app.backButtonAction_toolbar();
    // Exactly two errors, one for each direct call. The capture was already running when Return
    // was pressed, so the count also shows that Return logged none.
    QCOMPARE(log.count("error"), 2);
    QCOMPARE(app.typewindow, 0);
  }

  void addPanelTakesSeveralFolders() {
    testsupport::TempDir tree;
    testsupport::makeDirs(tree / "one");
    testsupport::makeDirs(tree / "two");
    AppDelegate app(testDefaults());
    app.launch();
    // Argument 1 opens the panel for choosing folders; argument 2, used in the home folder test,
    // goes for the home folder.
    app.mainViewObj()->openPanelForAddFolder(1);
    QFileDialog* panel = app.window()->findChild<QFileDialog*>("addFoldersPanel");
    QVERIFY(panel && panel->isVisible());
    QCOMPARE(panel->labelText(QFileDialog::Accept), QString("Add"));
    panel->setDirectory(QString::fromStdString(tree.path()));
    // This is the object name Qt gives the file list in its own dialog, so the lookup relies on
    // the Qt dialog and not on a native one.
    auto* list = panel->findChild<QListView*>("listView");
    QVERIFY(list);
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    // The dialog reads the directory in the background; selecting before both folders are listed
    // would pick too few.
    QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), 2);
    for (int r = 0; r < 2; ++r)
      list->selectionModel()->select(list->model()->index(r, 0, list->rootIndex()),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // accept() is protected in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(panel, "accept");
    QTRY_COMPARE(app.mainViewObj()->folderList.size(), size_t(2));
    QCOMPARE(app.typetoolbar, 1);
  }

  void removingRowsUpdatesTheToolbar() {
    testsupport::TempDir tree;
    testsupport::makeDirs(tree / "p");
    testsupport::makeDirs(tree / "p/inner");
    AppDelegate app(testDefaults());
    app.launch();
    mainView* screen = app.mainViewObj();
    screen->checkAndReloadTableView({tree / "p", tree / "p/inner"});  // nested folders are both listed
    QCOMPARE(screen->folderList.size(), size_t(2));
    QTest::mouseClick(row(app, 0)->removeFolder, Qt::LeftButton);
    // The folder that was second is now row 0, which is why the next removal clicks row 0 again.
    QCOMPARE(screen->folderList, std::vector<std::string>{tree / "p/inner"});
    // One folder is left, so the toolbar stays at 1; it drops to 0 with the last one.
    QCOMPARE(app.typetoolbar, 1);
    screen->removeFromList(5);  // out of range: ignored
    QCOMPARE(screen->folderList.size(), size_t(1));
    QTest::mouseClick(row(app, 0)->removeFolder, Qt::LeftButton);
    QVERIFY(screen->folderList.empty());
    QCOMPARE(app.typetoolbar, 0);
    QVERIFY(!app.nextButton()->isEnabled());
    QVERIFY(!screen->mainScanList()->isVisible());
  }

  void listScrollerFades() {
    testsupport::TempDir tree;
    std::vector<std::string> folders;
    // Six folders are more rows than the list can show at once, and the scroller needs that to
    // appear.
    for (int i = 0; i < 6; ++i) {
      folders.push_back(tree / ("f" + std::to_string(i)));
      testsupport::makeDirs(folders.back());
    }
    AppDelegate app(testDefaults());
    app.launch();
    app.mainViewObj()->checkAndReloadTableView(folders);
    TableView* table = app.mainViewObj()->mainScanList()->tableView();
    QCOMPARE(table->tag(), 111);
    QTRY_VERIFY(table->scrollerShown());  // more rows than fit: shown for a moment
    QTRY_VERIFY_WITH_TIMEOUT(!table->scrollerShown(), 3000);
    // Moving the list brings the scroller back after it has faded.
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    QVERIFY(table->scrollerShown());
    QTRY_VERIFY_WITH_TIMEOUT(!table->scrollerShown(), 3000);
    // 300 ms is the duration of the fade-out; 100 ms, checked further down, that of the fade-in.
    QCOMPARE(table->scrollerFade()->lastFadeMs(), 300);
    // The pointer on the scroller fades it in quickly and keeps it; leaving
    // fades it out.
    table->verticalScrollBar()->setValue(0);
    QVERIFY(table->scrollerFade()->fadePending());
    QEvent enter(QEvent::Enter);
    // The event goes directly to the scroll bar and is handled before sendEvent returns, so no
    // real pointer has to be moved and the next checks need no waiting.
    QCoreApplication::sendEvent(table->verticalScrollBar(), &enter);
    // Entering must cancel the fade already pending, or the scroller would vanish under the
    // pointer.
    QVERIFY(!table->scrollerFade()->fadePending());
    QCOMPARE(table->scrollerFade()->lastFadeMs(), 100);
    QTRY_COMPARE(table->scrollerFade()->opacity(), 1.0);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(table->verticalScrollBar(), &leave);
    QCOMPARE(table->scrollerFade()->lastFadeMs(), 300);
    QTRY_COMPARE(table->scrollerFade()->opacity(), 0.0);
  }

  void classicDeselectAllMenuItemDeselects() {
    testsupport::TempDir tree;
    // Three files with the same 4096 bytes, so the classic scan lists all of them as one set.
    for (const char* n : {"a", "b", "c"}) write(tree / n, std::string(4096, 'x'));
    AppDelegate app(testDefaults());
    app.launch();
    classic::ui::ClassicWindow* w = app.classicWindow();
    QSignalSpy done(w, &classic::ui::ClassicWindow::scanFinished);
    w->addItems({tree / "a", tree / "b", tree / "c"});
    // The scan button becomes usable some time after the items are added.
    QTRY_VERIFY(w->_scan->isEnabled());
    w->_scan->click();
    QVERIFY(done.wait(10000));
    w->showDuplicatelist();
    QTRY_VERIFY_WITH_TIMEOUT(w->duplicateFileList->count() == 3, 4000);
    // Rows 1 and 2 are selected through the model, which leaves the first copy alone.
    QVERIFY(w->model().addInSelectedDuplicateList(1));
    QVERIFY(w->model().addInSelectedDuplicateList(2));
    QAction* deselect = app.menuAction(menutag::kDeselectAll);
    // Emits aboutToShow on the menu that holds the item, which makes the application validate it
    // without opening the menu.
    for (QMenu* m : app.menus())
      if (m->actions().contains(deselect)) QMetaObject::invokeMethod(m, "aboutToShow");
    QVERIFY(deselect->isEnabled());
    deselect->trigger();
    QVERIFY(w->scanState().duplicateSelectedArray.empty());
    // Clearing the selection must also reach the widgets: the remove button goes off and the row's
    // check box is empty.
    QVERIFY(!w->_Remove->isEnabled());
    QVERIFY(!w->duplicateFileList->itemWidget(w->duplicateFileList->item(1))->findChild<QCheckBox*>("Check")->isChecked());
    QVERIFY(!w->findChild<QMenu*>("select_menu")->isVisible());  // no rules menu popped up instead
  }

  void windowSizesKeepTheCentre_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<bool>("resizable");
    // In these rows a fixed size means that the minimum equals the size. The results screen opens
    // at 900 x 682 but can be made as low as 620.
    QTest::newRow("list to progress") << 0 << 1 << QSize(540, 240) << QSize(540, 240) << false;
    QTest::newRow("progress to results") << 1 << 2 << QSize(900, 682) << QSize(900, 620) << true;
    QTest::newRow("results to list") << 2 << 0 << QSize(540, 500) << QSize(540, 500) << false;
  }
  void windowSizesKeepTheCentre() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QSize, size);
    QFETCH(QSize, minimum);
    QFETCH(bool, resizable);
    // On a screen too small for the results window the system could move or shrink it, and the
    // positions below would not hold.
    QVERIFY(kLargeScreen);
    AppDelegate app(testDefaults());
    app.launch();
    // The starting screen is set explicitly, as the application comes up at 0.
    app.makeWindowFor(from);
    const QRect old = app.window()->geometry();
    app.makeWindowFor(to);
    const QRect now = app.window()->geometry();
    QCOMPARE(now.size(), size);
    QCOMPARE(app.window()->minimumSize(), minimum);
    // A window is fixed when its maximum equals its minimum, so resizable means that the two
    // differ.
    QCOMPARE(app.window()->maximumSize() != minimum, resizable);
    // The corner moves by half the change in size. From 540 x 240 to 900 x 682 that is (540 - 900)
    // / 2 = -180 and (240 - 682) / 2 = -221, so the window grows up and to the left.
    QCOMPARE(now.topLeft(), old.topLeft() + QPoint((old.width() - size.width()) / 2, (old.height() - size.height()) / 2));
    if (to == 2) QCOMPARE(app.window()->maximumSize(), QGuiApplication::primaryScreen()->geometry().size());
    // The way back as plain numbers: (900 - 540) / 2 = 180 and (682 - 500) / 2 = 91.
    if (from == 2) QCOMPARE(now.topLeft() - old.topLeft(), QPoint(180, 91));
  }

  // The status area's text and indicator slide between their places as the
  // toolbar state changes.
  void statusAreaMovements() {
    AppDelegate app(testDefaults());
    app.launch();
    toolBarView* bar = app.toolBarViewObj();
    struct Step {
      int state;
      double textTop, indicatorTop;
      bool indicatorShown;
    };
    // The order matters, since each step slides from where the previous one ended. It passes from
    // the scan states to the results, back to a finished scan and on to the folder list.
    const Step steps[] = {{2, 8, 28, true},   {4, 8, 28, true},   {5, 8.5, 66, false}, {6, 8.5, 66, false},
                          {3, 8, 28, true},   {0, 16, 66, false}, {1, 16, 66, false}};
    // Before any step the bar stands as state 0 leaves it, at 16 and 66.
    QCOMPARE(bar->spaceFromTop(), 16.0);
    QCOMPARE(bar->indicatorSpaceTop(), 66.0);
    for (const Step& s : steps) {
      app.makeToolbarItem(s.state);
      // The target is set at once, while the shown position, polled below, reaches it when the
      // animation ends.
      QCOMPARE(bar->spaceFromTop(), s.textTop);
      QCOMPARE(bar->indicatorSpaceTop(), s.indicatorTop);
      QCOMPARE(bar->indicator()->isVisible(), s.indicatorShown);
      if (s.state != 2) QCOMPARE(bar->textLeftSpace(), 8.0);
      QTRY_COMPARE(bar->shownTextTop(), s.textTop);
      QTRY_COMPARE(bar->shownIndicatorTop(), s.indicatorTop);
    }
    // Back before the indicator has finished sliding in: it still goes away.
    app.makeToolbarItem(2);
    // Follows the previous call without letting events run, so the slide towards 28 is still
    // unfinished when it is turned round to 66.
    app.makeToolbarItem(0);
    QVERIFY(!bar->indicator()->isVisible());
    QTRY_COMPARE(bar->shownIndicatorTop(), 66.0);
  }

  void unknownScreenAndState() {
    AppDelegate app(testDefaults());
    app.launch();
    LogCapture log;
    const QSize before = app.window()->size();
    // An unknown screen number leaves the window as it was.
    app.makeWindowFor(7);
    QCOMPARE(app.window()->size(), before);
    app.makeToolbarItem(9);
    QCOMPARE(log.count("Not Found"), 3);  // screen, toolbar, and its status text
  }

  void menuValidationByTag() {
    AppDelegate app(testDefaults());
    app.launch();
    QMenu* classicMenu = nullptr;
    for (QMenu* m : app.menus())
      if (m->title().contains("Classic")) classicMenu = m;
    QVERIFY(classicMenu);
    // Shows what the user would find on opening the menu: the state is refreshed by aboutToShow,
    // so reading isEnabled() alone could give an outdated answer. A tag without an action counts
    // as disabled.
    auto enabledAfterShow = [&](int tag) {
      QAction* a = app.menuAction(tag);
      if (!a) return false;
      for (QMenu* m : app.menus())
        if (m->actions().contains(a)) QMetaObject::invokeMethod(m, "aboutToShow");
      return a->isEnabled();
    };
    for (int tag : {100, 200, 300}) QVERIFY2(enabledAfterShow(tag), qPrintable(QString::number(tag)));
    // The classic items follow the classic window's own rules.
    QVERIFY(app.classicWindow());
    QVERIFY(enabledAfterShow(menutag::kClassicWindow));
    // Expected values are asked of the classic window instead of being written down, so this
    // checks that the menu agrees with its rules and not what those rules say.
    for (int tag : {10, 11, 12, 13, 14, 20, 21, 22, 23})
      QVERIFY2(enabledAfterShow(tag) == app.classicWindow()->validateMenuItem(tag, false),
               qPrintable(QString::number(tag)));
    // No classic scan to tell of while its start hint shows.
    QVERIFY(!enabledAfterShow(menutag::kClassicStatus));
    QVERIFY(!enabledAfterShow(menutag::kFullScreen));
    QVERIFY(enabledAfterShow(menutag::kMainAddFolders));

    // The commands act on the classic window itself, bringing it up first.
    QVERIFY(!app.classicWindow()->isVisible());
    // Triggered while the classic window is hidden; the command has to show it.
    app.menuAction(menutag::kClassicWindow)->trigger();
    QVERIFY(app.classicWindow()->isVisible());
    app.classicWindow()->hide();
    app.Findfile();
    QVERIFY(app.classicWindow()->isVisible());
    app.classicWindow()->hide();

    // On the results screen the two items change places: full screen becomes available and adding
    // folders does not.
    app.makeWindowFor(2);
    QVERIFY(enabledAfterShow(menutag::kFullScreen));
    QVERIFY(!enabledAfterShow(menutag::kMainAddFolders));
  }

  void dropsTakeFoldersOnly() {
    testsupport::TempDir tree;
    testsupport::makeDirs(tree / "folder");
    write(tree / "file.txt", "x");
    AppDelegate app(testDefaults());
    app.launch();
    mainView* screen = app.mainViewObj();

    {  // files only: refused, no highlight
      std::unique_ptr<QMimeData> mime(urlsOf({tree / "file.txt"}));
      QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
      // Sent straight to the widget, so the accepted flag can be read as soon as sendEvent
      // returns.
      QApplication::sendEvent(screen, &enter);
      QVERIFY(!enter.isAccepted());
      QVERIFY(!screen->isHighlighted());
    }
    {  // a mix: highlighted, and only the folder is added
      // One folder among the urls is enough to accept the drag; the file is left out when the drop
      // is taken.
      std::unique_ptr<QMimeData> mime(urlsOf({tree / "file.txt", tree / "folder"}));
      QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(screen, &enter);
      QVERIFY(enter.isAccepted());
      QCOMPARE(enter.dropAction(), Qt::CopyAction);
      QVERIFY(screen->isHighlighted());
      // A drop follows an accepted drag enter, and the highlight set by the first must be gone
      // after the second.
      QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(screen, &drop);
      QVERIFY(drop.isAccepted());
      QVERIFY(!screen->isHighlighted());
      // The folders are added shortly after the drop event has returned, hence the polling.
      QTRY_COMPARE(screen->folderList, std::vector<std::string>{tree / "folder"});
      QCOMPARE(app.typetoolbar, 1);
    }
    {  // a name that is not UTF-8 keeps its bytes
      // The byte 0xe9 at the end of the name is not valid UTF-8.
      const std::string odd = tree / "caf\xe9";
      testsupport::makeDirs(odd);
      auto mime = std::make_unique<QMimeData>();
      // The URL is built from percent-encoded bytes, with the slashes kept, because a path turned
      // into a QString would already have lost the odd byte. urlsOf() takes that road and so
      // cannot be used here.
      mime->setUrls({QUrl::fromEncoded("file://" + QByteArray::fromStdString(odd).toPercentEncoding("/"))});
      QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(screen, &enter);
      QVERIFY(enter.isAccepted());
      QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(screen, &drop);
      QTRY_COMPARE(screen->folderList.size(), size_t(2));
      QCOMPARE(screen->folderList.back(), odd);
      // The three bytes are U+FFFD in UTF-8: the row shows the replacement character while the
      // stored path keeps the original byte.
      QCOMPARE(row(app, 1)->nameFolder->text(), QString::fromUtf8("caf\xef\xbf\xbd"));
      // Takes the extra row out again, since the next block expects to start from a single folder.
      screen->removeFromList(1);
    }
    {  // the same folder again: still one row
      std::unique_ptr<QMimeData> mime(urlsOf({tree / "folder"}));
      QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(screen, &enter);
      QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(screen, &drop);
      QTest::qWait(300);  // a drop is taken 100 ms after it lands: past that, nothing came
      QCOMPARE(screen->folderList.size(), size_t(1));
    }
  }

  // Cancel returns to the list at once; a new Start Scan waits for the
  // stopped scan to wind down and then runs.
  void cancelAndScanAgain() {
    testsupport::TempDir tree;
    // Contents alternate between two letters, giving two sets of 25 equal files. All 50 therefore
    // count as duplicates, the number expected at the end.
    for (int i = 0; i < 50; ++i) write(tree / ("c/f" + std::to_string(i)), std::string(2000, char('a' + i % 2)));
    AppDelegate app(testDefaults());
    app.launch();
    app.mainViewObj()->checkAndReloadTableView({tree / "c"});
    app.nextButtonAction_toolbar();
    QVERIFY(app.isScanRunning());  // its completion needs this thread, which has not run yet
    QVERIFY(app.progressViewObj()->cancelButton()->isVisible());
    QTest::mouseClick(app.progressViewObj()->cancelButton(), Qt::LeftButton);
    QCOMPARE(app.typewindow, 0);
    // Back to state 1 and not 0: cancelling keeps the folder list, so the scan can be started
    // again.
    QCOMPARE(app.typetoolbar, 1);
    QCOMPARE(app.mainViewObj()->folderList.size(), size_t(1));
    app.nextButtonAction_toolbar();  // follows the stopped scan
    QCOMPARE(app.typewindow, 1);
    QTRY_COMPARE_WITH_TIMEOUT(app.typetoolbar, 4, 20000);
    // Exactly 50 also shows that nothing counted by the cancelled scan was carried over into the
    // second.
    QCOMPARE(app.scanState().counters.totalDuplicateCount.load(), uint64_t(50));
  }

  void homeFolderAccess() {
    const std::string home = platform::homeFolder();
    const std::string parent = platform::stringByDeletingLastPathComponent(home);
    // Three places are accepted: the home folder, with or without a trailing slash, the folder
    // above it, and the root. A folder inside the home or somewhere else is refused.
    QVERIFY(AccessPanel::isAllowed(home, home));
    QVERIFY(AccessPanel::isAllowed(home + "/", home));
    QVERIFY(AccessPanel::isAllowed(parent, home));
    QVERIFY(AccessPanel::isAllowed("/", home));
    QVERIFY(!AccessPanel::isAllowed(home + "/Pictures", home));
    QVERIFY(!AccessPanel::isAllowed("/tmp", home));

    AppDelegate app(testDefaults());
    app.launch();
    app.mainViewObj()->openPanelForAddFolder(2);  // a readable home needs no grant: straight to the scan
    QCOMPARE(app.typewindow, 1);
    // No panel was made on the way, so the scan started without a question.
    QVERIFY(!app.window()->findChild<AccessPanel*>());
    // What the home folder holds is not fixed, so either ending is accepted.
    QTRY_VERIFY_WITH_TIMEOUT(app.typetoolbar == 3 || app.typetoolbar == 4, 20000);
    app.startOver();

    // Where the home folder cannot be read, the panel asks for the grant.
    // (Here the stored grant is what makes it readable.)
    app.mainViewObj()->canRead = [home, &app](const std::string& p) {
      return p != home || app.defaults().has(mainView::kSaveUserDirectory);
    };
    app.mainViewObj()->openPanelForAddFolder(2);  // nothing confirmed yet: the panel
    AccessPanel* panel = nullptr;
    // The assignment sits inside the macro so that each try searches again until the panel has
    // appeared.
    QTRY_VERIFY((panel = app.window()->findChild<AccessPanel*>()) != nullptr);
    QCOMPARE(panel->labelText(QFileDialog::Accept), QString("Confirm Access"));
    panel->selectFile(QFile::decodeName((home + "/Pictures").c_str()));
    panel->accept();  // refused: not one of the three places
    // A refused choice leaves the panel open and stores nothing.
    QVERIFY(panel->isVisible());
    QVERIFY(!app.defaults().has(mainView::kSaveUserDirectory));
    panel->setDirectory(QFile::decodeName(home.c_str()));
    panel->selectFile(QFile::decodeName(home.c_str()));
    panel->accept();
    // The grant is stored as the path of the home folder itself.
    QCOMPARE(app.defaults().text(mainView::kSaveUserDirectory).value_or(""), home);
    QTRY_COMPARE(app.typewindow, 1);  // the scan starts 0.1 s later
    QTRY_VERIFY_WITH_TIMEOUT(app.typetoolbar == 3 || app.typetoolbar == 4, 20000);
    // A home scan runs without putting the home folder on the list.
    QVERIFY(app.mainViewObj()->folderList.empty());

    app.startOver();
    // startOver() clears the scan but not the grant, so this time the screen changes within the
    // call.
    app.mainViewObj()->openPanelForAddFolder(2);  // confirmed before: straight to the scan
    QCOMPARE(app.typewindow, 1);
    QCOMPARE(app.typetoolbar, 2);
    QTRY_VERIFY_WITH_TIMEOUT(app.typetoolbar == 3 || app.typetoolbar == 4, 20000);
  }

  void preferencesOpenFreshAndTheRatingPrompt() {
    AppDelegate app(testDefaults());
    app.launch();
    // Guarded pointers turn null when their window is destroyed, which is how the test sees a
    // replaced window go.
    QPointer<QWidget> first = app.setting();
    app.menuAction(menutag::kAlways)->trigger();  // Preferences…
    QPointer<QWidget> opened = app.setting();
    QVERIFY(opened && opened != first);
    QVERIFY(opened->isVisible());
    app.PreferencesbtnAction();
    QVERIFY(app.setting() != opened.data());
    // The old window is destroyed a little later, once events have been processed.
    QTRY_VERIFY(!opened);  // the previous window is gone

    // The address to open is read from the settings, so the test supplies its own.
    app.defaults().setText(kRateAppURLKey, "https://store.example/twinsweep");
    UrlCatcher catcher;
    // Https links now go to the catcher's open slot and no browser starts.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    app.rateApp();
    RatingPrompt* prompt = app.window()->findChild<RatingPrompt*>();
    QVERIFY(prompt && prompt->isVisible());
    QCOMPARE(prompt->question()->text(), QString("Are you enjoying Twinsweep?"));
    // The same button serves two steps: the first click answers the question, the second agrees to
    // rate.
    QTest::mouseClick(prompt->yesButton(), Qt::LeftButton);
    QTest::mouseClick(prompt->yesButton(), Qt::LeftButton);  // Rate Twinsweep
    // The handler is removed before the comparison, because the catcher is local and a failing
    // QCOMPARE returns at once.
    QDesktopServices::unsetUrlHandler("https");
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl("https://store.example/twinsweep")});
  }

  // Closing the window ends the program: a running scan is stopped and its
  // thread ended without the two threads waiting for each other.
  void closingTheWindowDuringAScan() {
    testsupport::TempDir tree;
    // Three contents over 200 files give sets of 67, 67 and 66, so the scan has files to compare
    // when it is interrupted.
    for (int i = 0; i < 200; ++i) write(tree / ("w/f" + std::to_string(i)), std::string(4000, char('a' + i % 3)));
    AppDelegate app(testDefaults());
    app.launch();
    // Attached before the close so that the signal is caught, and caught just once.
    QSignalSpy quitting(app.window(), &MainWindow::closed);
    app.mainViewObj()->checkAndReloadTableView({tree / "w"});
    app.nextButtonAction_toolbar();
    QVERIFY(app.isScanRunning());
    QTest::qWait(5);  // the scan under way when the window closes
    QVERIFY(app.window()->close());
    QCOMPARE(quitting.count(), 1);
    // Checked without waiting: close() itself has to see the scan ended before it returns.
    QVERIFY(!app.isScanRunning());
    QVERIFY(!app.scanTimer()->isActive());
  }

  // Not a check: the pictures of the README, taken when asked for with
  // TWINSWEEP_SCREENSHOT_DIR.
  void screenshots() {
    const char* dir = std::getenv("TWINSWEEP_SCREENSHOT_DIR");
    if (!dir) QSKIP("set TWINSWEEP_SCREENSHOT_DIR to take the screenshots");
    // The pauses below let animations and background listings settle before
    // each picture; nothing is checked here.
    const QString out = QString::fromLocal8Bit(dir);
    testsupport::TempDir tree;
    // 8 MiB per photo makes the hashing last long enough to be caught halfway.
    const std::string big(8 << 20, 'p');
    // The number added at the end runs from 0 to 11, so there are twelve different contents. Those
    // for 0 to 3 occur four times among the 40 files of a folder, the others three times, and the
    // backup folder doubles each count. Together the photos take about 640 MiB of disk.
    for (int i = 0; i < 40; ++i) {
      write(tree / ("Photos/IMG_" + std::to_string(1000 + i) + ".jpg"), big + std::to_string(i % 12));
      write(tree / ("Backups 2024/Photos/IMG_" + std::to_string(1000 + i) + ".jpg"), big + std::to_string(i % 12));
    }
    write(tree / "Documents/Report.pdf", std::string(300000, 'r'));
    write(tree / "Documents/Report copy.pdf", std::string(300000, 'r'));
    testsupport::makeDirs(tree / "Music Library");
    write(tree / "Music Library/Track 01.flac", std::string(900000, 'm'));

    AppDelegate app(testDefaults());
    app.launch();
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    QTest::qWait(400);
    app.window()->grab().save(out + "/shell-folders-empty.png");
    app.mainViewObj()->checkAndReloadTableView(
        {tree / "Photos", tree / "Documents", tree / "Music Library", tree / "Backups 2024"});
    // Row 3 is the backup folder, the last of the four given above.
    QTRY_VERIFY(row(app, 3)->SizeFolder->text() != "Calculating...");
    QTest::qWait(400);
    app.window()->grab().save(out + "/shell-folders.png");
    app.nextButtonAction_toolbar();
    const auto& c = app.scanState().counters;
    QElapsedTimer waited;
    waited.start();
    // Runs events until half of the bytes are hashed. A total of 0 means that it is not known yet
    // and has to count as waiting, since 0 < 0 would end the loop at once. The loop also stops
    // when the scan ends or after 20 seconds.
    while (app.isScanRunning() && (c.bytesToHash.load() == 0 || c.bytesHashed.load() < c.bytesToHash.load() / 2) &&
           waited.elapsed() < 20000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    app.window()->grab().save(out + "/shell-scanning.png");
    // Allows 60 seconds instead of the usual 20 because of the amount of data.
    QTRY_COMPARE_WITH_TIMEOUT(app.typetoolbar, 4, 60000);
    QTest::qWait(400);
    app.window()->grab().save(out + "/shell-scan-done.png");
  }
};

TWINSWEEP_QTEST_MAIN(ShellAppTest)
#include "shell_app.moc"

