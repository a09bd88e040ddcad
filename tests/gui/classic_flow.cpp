// The classic window end to end on a temporary Pictures folder: the photo
// library alert and panels, the results through the type list, keep newest,
// removal on the classic selection and the completion panel with its picker.
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include "classic/PhotoLibrary.h"
#include "classic/ui/ClassicWindow.h"
#include "classic/ui/CongoPanel.h"
#include "classic/ui/StatusWindow.h"
#include "removal/ui/DeletingPanel.h"
#include "engine/ScanSettings.h"
#include "platform/Paths.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/Sharing.h"
#include "review/SizeFormat.h"
#include "support/QtTestMain.h"
#include "support/TestEnv.h"

using classic::ui::ClassicWindow;

namespace {
// The two photo contents have the same length but different bytes, so equal size alone must not
// put them in one group. One photo is 122880 bytes and the clip is 204800, figures the completion
// text is checked against later.
const std::string kPhoto(120 * 1024, 'j');
const std::string kOtherPhoto(120 * 1024, 'k');
const std::string kClip(200 * 1024, 'm');

void dated(const std::string& path, const std::string& bytes) { testsupport::writeFile(path, bytes); }
}  // namespace

// Tests that need a window build their own Fixture, which recreates the library folder and
// installs the hooks again. Those hooks and the Pictures folder are shared by the whole process,
// so two fixtures must not be alive at once.
class ClassicFlowTest : public QObject {
  Q_OBJECT

  struct Fixture {
    // The window is constructed from the settings and the defaults, so both are declared before it
    // and outlive it when members are destroyed in reverse order.
    platform::MemoryUserDefaults defaults;
    engine::ScanSettings settings;
    std::unique_ptr<ClassicWindow> w;
    std::vector<platform::ui::UserNotification> notes;
    std::string library;
    // Preferences, hooks and files are in place before the window is created. The library ends up
    // with three groups of 3, 2 and 2 copies. notes.txt has the bytes of the clips, yet the tests
    // expect it in no group: the clip group keeps two copies.
    Fixture() {
      // The size doubles with every five steps from 1 KiB at 5, so 35 is six doublings, 64 KiB.
      // The photos of 120 KiB and the clips of 200 KiB lie above it.
      defaults.setNumber("SkipLessThen", 35.0);  // 64 KiB
      defaults.setTexts("ignoreFolderList", {});
      // The hook captures this fixture by pointer, so it must be cleared before the fixture's
      // memory goes.
      platform::ui::setNotificationHook([this](const platform::ui::UserNotification& n) { notes.push_back(n); });
      platform::ui::setShareOpenHook([](const QString&) {});
      const std::string pictures = classic::picturesFolder();
      library = pictures + "/iPhoto Library.photolibrary";
      // Clears what an interrupted earlier run may have left, which would change the group counts.
      testsupport::removeTree(library);
      dated(library + "/Masters/2019/a.jpg", kPhoto);
      dated(library + "/Masters/2020/a copy.jpg", kPhoto);
      dated(library + "/Masters/2021/a again.jpg", kPhoto);
      dated(library + "/Masters/b.png", kOtherPhoto);
      dated(library + "/Previews/b.png", kOtherPhoto);
      dated(library + "/clip.mov", kClip);
      dated(library + "/clip copy.mp4", kClip);
      dated(library + "/notes.txt", kClip);
      w = std::make_unique<ClassicWindow>(settings, defaults);
      w->show();
    }
    ~Fixture() {
      // The window goes first, while the hooks and the settings still exist; the hooks are then
      // cleared before notes is destroyed.
      w.reset();
      platform::ui::setNotificationHook({});
      platform::ui::setShareOpenHook({});
      testsupport::removeTree(library);
    }
    QDialog* alert() { return w->photoLibraryAlert(); }
    void chooseInAlert(const QString& item) {
      // A failing QVERIFY returns from this helper only. The calling test is marked as failed but
      // carries on with its next line.
      QVERIFY(alert());
      auto* popup = alert()->findChild<QComboBox*>("accessoryView");
      popup->setCurrentText(item);
      alert()->findChild<QPushButton*>("Select")->click();
    }
    // The panel lists its folder in the background: select once it is there.
    void pick(QFileDialog* panel, const std::string& path) {
      const QString p = QString::fromStdString(path);
      auto* view = panel->findChild<QAbstractItemView*>("listView");
      QVERIFY(view);
      // Stays invalid until the poll below meets the path, so a timeout shows up in the check
      // after it.
      QModelIndex found;
      (void)QTest::qWaitFor([&] {
        // Model, root and row count are read afresh on each poll, because the listing fills in
        // while the event loop runs.
        auto* m = view->model();
        for (int r = 0; r < m->rowCount(view->rootIndex()); ++r) {
          QModelIndex i = m->index(r, 0, view->rootIndex());
          if (i.data(QFileSystemModel::FilePathRole).toString() == p) found = i;
        }
        return found.isValid();
      }, 5000);
      QVERIFY(found.isValid());
      // Rows extends the selection over all columns of the entry, as a click on a row does.
      view->selectionModel()->setCurrentIndex(found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    template <typename T = QFileDialog>
    T* waitForDialog(const char* name) {
      // Gives null after three seconds without a match, so callers check the pointer before using
      // it.
      T* found = nullptr;
      (void)QTest::qWaitFor([&] { return (found = w->findChild<T*>(name)) != nullptr; }, 3000);
      return found;
    }
  };

 private slots:
  void alertTextsFollowThePopup() {
    Fixture f;
    // A library folder has to exist when the alert opens for the "Found here" line to appear. It
    // is placed under XDG_DATA_HOME, which the test reads from the environment.
    const std::string shotwell = std::string(qgetenv("XDG_DATA_HOME").constData()) + "/shotwell";
    testsupport::makeDirs(shotwell);
    f.w->ScanIphotoPictures();
    // The folder can go at once: the text checked further down still names it, so the lookup
    // happens while the alert is being opened.
    testsupport::removeTree(shotwell);
    auto* popup = f.alert()->findChild<QComboBox*>("accessoryView");
    auto* message = f.alert()->findChild<QLabel*>("messageText");
    auto* info = f.alert()->findChild<QLabel*>("informativeText");
    QCOMPARE(popup->count(), 2);
    QCOMPARE(popup->itemText(0), QString("Pictures Folder"));
    QCOMPARE(message->text(), QString("Select Pictures Folder"));
    // Kept to show that going back to the first item restores the same text, without the library
    // line of the second.
    const QString first = info->text();
    popup->setCurrentIndex(1);
    QCOMPARE(popup->itemText(1), QString("Photo Manager Library"));
    QCOMPARE(message->text(), QString("Select a Photo Manager Library"));
    QVERIFY(info->text().contains("Shotwell"));
    QVERIFY2(info->text().endsWith("Found here: " + QString::fromStdString(shotwell)), qPrintable(info->text()));
    popup->setCurrentIndex(0);
    QCOMPARE(info->text(), first);
    f.alert()->findChild<QPushButton*>("Close")->click();
    QTest::qWait(50);  // what Close sets off is queued: it has had its turn
    QVERIFY(!f.w->scanner().isScanRunning());
  }

  // With no iPhotoURL stored, choosing the Pictures item opens a panel. Accepting that panel scans
  // the chosen library and stores its path, and the second choice of the item then starts a scan
  // without asking.
  void iPhotoLibraryFirstUseThenRemembered() {
    Fixture f;
    // Created before anything can start a scan, since a spy records only what is emitted after its
    // construction.
    QSignalSpy done(f.w.get(), &ClassicWindow::scanFinished);
    f.w->ScanIphotoPictures();
    f.chooseInAlert("Pictures Folder");
    auto* panel = f.waitForDialog("iPhotoPanel");
    QVERIFY(panel);
    QCOMPARE(panel->directory().absolutePath(), QString::fromStdString(classic::picturesFolder()));
    // The folders inside Pictures are listed, and choosing one says so.
    testsupport::makeDirs(classic::picturesFolder() + "/2024");
    f.pick(panel, classic::picturesFolder() + "/2024");
    // The button text follows the selection with some delay, so it is polled instead of compared
    // once.
    QTRY_COMPARE(panel->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->text(), QString("Choose"));
    testsupport::removeTree(classic::picturesFolder() + "/2024");
    f.pick(panel, f.library);
    // QFileDialog::accept is protected, and going through the meta-object reaches it by name.
    QMetaObject::invokeMethod(panel, "accept");
    QVERIFY(done.wait(10000));
    QCOMPARE(done.last().at(0).toBool(), true);
    // The chosen path is stored as bytes, not as text, and has to match the library path exactly.
    QCOMPARE(QString::fromStdString(f.defaults.bytes("iPhotoURL").value_or("")), QString::fromStdString(f.library));
    QCOMPARE(f.w->scanState().duplicateMainArray.size(), size_t(3));
    QVERIFY(f.w->_showDuplicate->isEnabled());
    QTRY_VERIFY(!f.notes.empty());
    QCOMPARE(QString::fromStdString(f.notes.back().title), QString("Scan completed"));
    // The notification counts all copies of the groups, including the one that would be kept: 3 +
    // 2 + 2 = 7.
    QVERIFY(QString::fromStdString(f.notes.back().informativeText).startsWith("7 duplicates("));

    // The next choice of the same item scans at once.
    QTRY_VERIFY(!f.w->scanner().isScanRunning());
    f.w->ScanIphotoPictures();
    f.chooseInAlert("Pictures Folder");
    QVERIFY(done.wait(10000));
    // A closed panel may still be a child of the window, so either its absence or its being hidden
    // will do.
    QVERIFY(!f.w->findChild<QFileDialog*>("iPhotoPanel") || !f.w->findChild<QFileDialog*>("iPhotoPanel")->isVisible());
    // The second choice leaves two entries in PhotoDir, yet the scan still reports three groups.
    QCOMPARE(f.w->scanner().PhotoDir.size(), size_t(2));
    QCOMPARE(f.w->scanState().duplicateMainArray.size(), size_t(3));
  }

  // Follows one scan from the results to the completion panel. The steps depend on each other: the
  // type filter must be back on All before the rule runs, and the selection made by the rule is
  // what the review window lists and removes.
  void resultsTypeListKeepNewestRemovalAndCompletion() {
    Fixture f;
    QSignalSpy done(f.w.get(), &ClassicWindow::scanFinished);
    f.w->ScanIphotoPictures();
    // This item leads to a different panel, otherLibraryPanel, than the Pictures item does.
    f.chooseInAlert("Photo Manager Library");
    auto* panel = f.waitForDialog("otherLibraryPanel");
    QVERIFY(panel);
    f.pick(panel, f.library);
    QMetaObject::invokeMethod(panel, "accept");
    QVERIFY(done.wait(10000));

    f.w->_showDuplicate->click();
    QTRY_COMPARE_WITH_TIMEOUT(f.w->tableItemlist->count(), 3, 4000);
    // The screens change over time. The button being enabled again, now reading Back, marks the
    // end of the change.
    QTRY_VERIFY(!f.w->isMainScreen() && f.w->_Add->isEnabled());
    QCOMPARE(f.w->_Add->text(), QString("Back"));
    QStringList kinds;
    for (const auto& k : f.w->model().filterSegmentItem) kinds << QString::fromStdString(k);
    // The rows of the type list follow this order, which the row numbers used below rely on.
    QCOMPARE(kinds, QStringList({"All", "Photo", "Media"}));
    QCOMPARE(f.w->baseFileList->model()->rowCount(), 3);

    f.w->tableItemlist->setCurrentRow(2);  // Media
    QTRY_COMPARE(f.w->baseFileList->model()->rowCount(), 1);
    // The Media group is the clip pair, clip.mov and clip copy.mp4, matched in spite of their
    // different extensions.
    QCOMPARE(f.w->duplicateFileList->count(), 2);
    // The rule works on the list shown. Left on Media it could reach one group only, and the count
    // of four below would not come out.
    f.w->tableItemlist->setCurrentRow(0);
    QTRY_COMPARE(f.w->baseFileList->model()->rowCount(), 3);

    // Keep newest over the list shown.
    f.w->select_menu->actions().at(0)->trigger();
    // Called directly, so the checks below do not depend on when the window itself would refresh.
    f.w->model().refreshAfterWholeListRule();
    // One copy stays in each of the three groups: 2 + 1 + 1 = 4 selected out of 7.
    QCOMPARE(f.w->scanState().duplicateSelectedArray.size(), size_t(4));
    // The copy to keep is the last one in listAll, so the rule must leave back() unselected in
    // each group shown.
    for (const auto& g : f.w->scanState().duplicateDisplayArray)
      QVERIFY(!f.w->model().isSelected(*g->listAll.back()));
    QVERIFY(f.w->_Remove->isEnabled());
    QVERIFY(f.w->bottomStatusText().startsWith("4 of 7 Duplicates ("));

    // The removal works on the classic selection; the panel tells what left.
    const std::string kept = f.w->scanState().duplicateDisplayArray[0]->listAll.back()->urlFile;
    f.w->ShowSelected();
    auto* review = qobject_cast<DeletingPanel*>(f.w->reviewWindow());
    QVERIFY(review);
    QTRY_VERIFY(review->isVisible());
    QCOMPARE(review->tableDeletefileList->model()->rowCount(), 4);
    // Starts the removal on the panel itself, without going through its buttons.
    review->runRemoval(removal::RemovalMethod::MoveToTrash);
    classic::ui::congoPanel* congo = nullptr;
    // The panel appears only after the removal has run. The pointer is assigned inside the polled
    // expression, so it is set once the wait succeeds.
    QTRY_VERIFY((congo = f.w->completionPanel()) != nullptr);
    QTRY_VERIFY(congo->isVisible());
    // Four copies leave: two of the first photo, one of the second and one clip. That is 3 ×
    // 122880 + 204800 = 573440 bytes.
    QCOMPARE(congo->spaceFreeText(),
             classic::ui::completionText(4, int64_t(3 * 122880 + 204800)));  // allocated sizes of 4 entries
    QVERIFY(congo->spaceFreeText().startsWith("You have successfully removed 4 duplicate items and freedup "));
    // The path was copied as a string before the run, so this check does not depend on what the
    // removal does to the groups.
    QVERIFY(QFileInfo::exists(QString::fromStdString(kept)));
    QVERIFY(congo->currentShareText().startsWith("I just cleared 4 duplicates using Twinsweep for Linux."));

    // Emits the button's signal directly. The picker opens on press, not on a completed click.
    congo->ShareResult->pressed();
    QVERIFY(congo->picker());
    QStringList offered;
    for (QAction* a : congo->picker()->actions()) offered << a->text();
    QCOMPARE(offered, QStringList({"Facebook", "Twitter"}));
    // The popup is hidden before the next click, so that it does not stay open over the panel.
    congo->picker()->hide();

    // OK ends the whole round: the window returns to its main screen, the selection and the result
    // list are emptied, and the panel itself goes a little later.
    congo->OkBTN->click();
    QTRY_VERIFY(f.w->isMainScreen());
    QVERIFY(f.w->scanState().duplicateSelectedArray.empty());
    QVERIFY(f.w->scanState().duplicateDisplayArray.empty());
    QTRY_VERIFY(!f.w->completionPanel());

    // A review window closed without a run tells of no earlier removal again.
    f.w->remover().closewindow();
    QTest::qWait(100);  // the step after a removal sheet is queued: it has had its turn
    QVERIFY(!f.w->completionPanel());
  }

  // Uses loose files in a temporary folder instead of the photo library. Two equal files give one
  // group, deleting one copy leaves nothing to pair, and scanning again must then report that no
  // duplicate was found.
  void scanAgainAndNothingFound() {
    Fixture f;
    testsupport::TempDir tree;
    testsupport::writeFile(tree / "one.bin", kPhoto);
    testsupport::writeFile(tree / "two.bin", kPhoto);
    QSignalSpy done(f.w.get(), &ClassicWindow::scanFinished);
    f.w->addItems({tree / "one.bin", tree / "two.bin"});
    QTRY_VERIFY(f.w->_scan->isEnabled());
    f.w->_scan->click();
    QVERIFY(done.wait(10000));
    QCOMPARE(done.last().at(0).toBool(), true);
    f.w->_showDuplicate->click();
    QTRY_VERIFY_WITH_TIMEOUT(f.w->duplicateFileList->count() == 2, 4000);
    // Selects row 1 of the group on screen, leaving row 0 as the copy that stays.
    f.w->model().addInSelectedDuplicateList(1);
    // The path is taken as a string before the run, which may drop the entry from the selection.
    const std::string copy = f.w->scanState().duplicateSelectedArray.at(0)->urlFile;
    // Runs the remover without opening the review window; the completion panel has to appear on
    // this route too.
    f.w->remover().run(removal::RemovalMethod::PermanentDelete);
    QTRY_VERIFY(f.w->completionPanel() && f.w->completionPanel()->isVisible());
    QVERIFY(!QFileInfo::exists(QString::fromStdString(copy)));

    // Scan again: the same items, now without a duplicate.
    f.w->completionPanel()->rescanBTN->click();
    // The spy already holds the first scan's signal. wait() returns on a new emission, and last()
    // then reads that one.
    QVERIFY(done.wait(10000));
    QCOMPARE(done.last().at(0).toBool(), false);
    QTRY_COMPARE(f.w->bottomStatusText(), QString("Scan completed and no duplicate found"));
    QVERIFY(f.w->isMainScreen());
    // The emptiness test comes first because back() on an empty vector is undefined.
    QTRY_VERIFY(!f.notes.empty() &&
                f.notes.back().informativeText == "No duplicate files found in selected directory");
    QTRY_VERIFY(!f.w->_showDuplicate->isEnabled() && f.w->StatusWindowBTN->isEnabled());
  }

  // Filters by title and keeps the order proposed. When neither service is on offer the result is
  // empty, not some fallback.
  void pickerKeepsOnlyFacebookAndTwitter() {
    std::vector<platform::ui::SharingService> proposed;
    for (const char* t : {"Mail", "Messages", "Facebook", "Twitter", "AirDrop"}) proposed.push_back({t, {}});
    QStringList kept;
    for (const auto& s : classic::ui::pickerServices(proposed)) kept << s.title;
    QCOMPARE(kept, QStringList({"Facebook", "Twitter"}));
    QVERIFY(classic::ui::pickerServices({{"Mail", {}}, {"Copy", {}}}).empty());
    QStringList system;
    for (const auto& s : platform::ui::proposedSharingServices()) system << s.title;
    QCOMPARE(system, QStringList({"Email", "Facebook", "Twitter", "Copy"}));
  }

  // The screenshots of docs/screenshots, taken with TWINSWEEP_SCREENSHOT_DIR
  // set (under xvfb-run, so that popups are on the grabbed screen).
  void screenshots() {
    const QByteArray dir = qgetenv("TWINSWEEP_SCREENSHOT_DIR");
    if (dir.isEmpty()) QSKIP("set TWINSWEEP_SCREENSHOT_DIR to take the screenshots");
    // The pauses below let animations and background listings settle before
    // each picture; nothing is checked here.
    const QString out = QString::fromLocal8Bit(dir);
    QDir().mkpath(out);
    // Grabs the screen, not the widget, because popups are separate top-level windows that a
    // widget grab would miss. The rectangle grows to take in each visible popup, with a margin of
    // four pixels. Where the screen gives no usable picture, the widget is drawn alone.
    auto shoot = [&](QWidget* around, const QString& name) {
      QTest::qWait(400);
      QRect r = around->frameGeometry().adjusted(-4, -4, 4, 4);
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top != around && (top->windowFlags() & Qt::Popup)) r |= top->frameGeometry().adjusted(-4, -4, 4, 4);
      QPixmap screen = around->screen()->grabWindow(0);
      (screen.isNull() || screen.width() < 10 ? around->grab() : screen.copy(r)).save(out + "/" + name + ".png");
    };
    Fixture f;
    testsupport::TempDir tree;
    // Paints a gradient with twelve circles whose hue and position depend on the seed, so
    // different seeds give different pictures. The same arguments give the same drawing on each
    // run.
    auto photo = [&](const std::string& path, QColor a, QColor b, int seed) {
      QImage img(1200, 800, QImage::Format_RGB32);
      QPainter p(&img);
      QLinearGradient g(0, 0, 1200, 800);
      g.setColorAt(0, a);
      g.setColorAt(1, b);
      p.fillRect(img.rect(), g);
      p.setPen(Qt::NoPen);
      for (int i = 0; i < 12; ++i) {
        p.setBrush(QColor::fromHsv((seed * 40 + i * 23) % 360, 120, 240, 150));
        p.drawEllipse(QPoint((i * 173 + seed * 61) % 1200, (i * 97 + seed * 37) % 800), 60 + i * 9, 60 + i * 9);
      }
      // The painter has to let go of the image before it is saved.
      p.end();
      testsupport::makeDirs(platform::stringByDeletingLastPathComponent(path));
      img.save(QString::fromStdString(path), "JPG", 92);
    };
    const std::string lib = f.library;
    // Replaces the files the fixture wrote. The folder keeps its path, so the fixture still
    // removes it at the end.
    testsupport::removeTree(lib);
    photo(lib + "/Masters/2023/Beach.jpg", QColor(40, 140, 220), QColor(250, 220, 150), 1);
    photo(lib + "/Masters/2023/Mountains.jpg", QColor(60, 90, 60), QColor(200, 230, 255), 2);
    photo(lib + "/Masters/2024/Birthday.jpg", QColor(220, 80, 120), QColor(255, 230, 120), 3);
    // QFile::copy does not create missing folders, so the targets are made first.
    for (const char* d : {"/Imports", "/Exports", "/Shared"}) testsupport::makeDirs(lib + d);
    for (const char* copy : {"/Imports/Beach.jpg", "/Exports/Beach (edited).jpg"})
      QFile::copy(QString::fromStdString(lib + "/Masters/2023/Beach.jpg"), QString::fromStdString(lib + copy));
    // Copying the file, not painting it again, makes the bytes identical, which is what puts the
    // two into one group.
    QFile::copy(QString::fromStdString(lib + "/Masters/2023/Mountains.jpg"),
                QString::fromStdString(lib + "/Imports/Mountains.jpg"));
    QFile::copy(QString::fromStdString(lib + "/Masters/2024/Birthday.jpg"),
                QString::fromStdString(lib + "/Shared/Birthday.jpg"));
    dated(lib + "/Videos/Party.mp4", kClip);
    dated(lib + "/Imports/Party.mp4", kClip);
    for (const char* d : {"Holidays 2023", "Family", "Scans"}) testsupport::makeDirs(tree / d);
    f.defaults.setNumber("SkipLessThen", 5.0);  // 1 KiB

    f.w->resize(1240, 760);
    f.w->move(60, 60);
    f.w->addItems({tree / "Holidays 2023", tree / "Family", tree / "Scans"});
    QTest::qWait(300);
    shoot(f.w.get(), "classic-folders");

    // Mid-scan look of the status popover.
    auto& c = f.w->scanState().counters;
    c.totalCount = 1842;
    c.totalDuplicateCount = 126;
    c.wastedSpaceDuplicates = 734000000;
    c.totalDuplicateCountFiles = 1842;
    c.totalDuplicateCountTemp = 1105;
    f.w->SetToolBarBTNFor("Pscan");
    f.w->statusWindow()->setFlo(false);
    f.w->showStatusWindow();
    f.w->statusWindow()->set();
    QTest::qWait(500);
    shoot(f.w.get(), "classic-status-popover");
    f.w->statusWindow()->closein();

    // Empties the folder list left from the first picture, so that the scan below covers the
    // library alone.
    f.w->scanner().mainArray.clear();
    QSignalSpy done(f.w.get(), &ClassicWindow::scanFinished);
    // Sets the library and the photo mode on the scanner directly, in place of the alert and its
    // panel, before starting it.
    f.w->scanner().PhotoDir = {lib};
    f.w->scanner().photoScan = true;
    QVERIFY(f.w->scanner().scanStart());
    QVERIFY(done.wait(10000));
    f.w->_showDuplicate->click();
    QTRY_VERIFY_WITH_TIMEOUT(f.w->baseFileList->model()->rowCount() > 0, 4000);
    QTest::qWait(300);
    f.w->model().addInSelectedDuplicateList(1);
    f.w->model().addInSelectedDuplicateList(2);
    f.w->duplicateFileList->setCurrentRow(0);
    // Longer than the other pauses, since choosing the row also has to bring up its content.
    QTest::qWait(1200);
    shoot(f.w.get(), "classic-results");

    // Through the review window, which the panel comes over.
    f.w->ShowSelected();
    auto* review = qobject_cast<DeletingPanel*>(f.w->reviewWindow());
    QVERIFY(review);
    QTRY_VERIFY(review->isVisible());
    review->runRemoval(removal::RemovalMethod::MoveToTrash);
    QTRY_VERIFY(f.w->completionPanel() && f.w->completionPanel()->isVisible());
    QTest::qWait(300);
    shoot(f.w.get(), "classic-completion");
  }

  void completionTexts() {
    // One item takes the singular, while zero takes the plural and reads "Zero KB" in place of a
    // number.
    QCOMPARE(classic::ui::completionText(1, 2048),
             "You have successfully removed 1 duplicate item and freedup " +
                 QString::fromStdString(review::plainSizeString(2048)) + ".");
    QCOMPARE(classic::ui::completionText(0, 0),
             QString("You have successfully removed 0 duplicate items and freedup Zero KB."));
    QCOMPARE(classic::ui::shareText(1, "https://example.org/t"),
             QString("I just cleared 1 duplicate using Twinsweep for Linux. Check it out here: https://example.org/t "
                     "#twinsweep #quillmere"));
    platform::MemoryUserDefaults d;
    // An address stored under this key must be returned unchanged.
    d.setText(platform::ui::kShareWebPageKey, "https://example.org/x");
    QCOMPARE(platform::ui::shareWebPageAddress(&d), std::string("https://example.org/x"));
  }
};

// The macro supplies main(). The moc file is included below because a Q_OBJECT class declared in a
// .cpp file needs its meta-object code in the same unit.
TWINSWEEP_QTEST_MAIN(ClassicFlowTest)
#include "classic_flow.moc"
