// The preferences window writes every key at once and edits the ignored
// extensions and folders.
#include <QCheckBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QAbstractProxyModel>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QUrl>

#include "app/preferences/AppLinks.h"
#include "app/preferences/PreferenceWindow.h"
#include "app/preferences/TokenField.h"
#include "results_support.h"
#include "support/QtTestMain.h"
#include "support/TestEnv.h"
#include "Version.h"

using preferences::PreferenceWindow;
using preferences::TokenField;

// Stands in for the desktop's browser. QDesktopServices finds the handler through the meta-object,
// so this has to be a QObject with a slot that takes a QUrl.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  // Looked up at run time by the string "open", so renaming it alone would still compile but no
  // link would arrive.
  void open(const QUrl& url) { urls << url; }
};

// The tests work the window's own widgets and then compare what was stored, what the settings
// snapshot holds and what is displayed. Each test has its own Fixture, so no stored key carries
// over to the next.
class PrefsWindowTest : public QObject {
  Q_OBJECT

  struct Fixture {
    platform::MemoryUserDefaults defaults;
    engine::ScanSettings settings;
    std::unique_ptr<PreferenceWindow> window;
    // The settings are read before the window is built from them, and the empty store makes the
    // built-in defaults the starting point.
    Fixture() {
      settings.getAppSetting(defaults);
      window = std::make_unique<PreferenceWindow>(settings, defaults);
    }
  };

  static QUrl urlOf(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

  // Plays a drag as Qt does: the drop follows only if the enter event was accepted, and the result
  // tells which happened. sendEvent returns after delivery, so the mime data on the stack outlives
  // both events.
  static bool sendDrop(QWidget* target, const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return true;
  }

 private slots:
  // The number is an index into both arrays of the test below, boxes and fields. A new row needs
  // its entry at the same place in each.
  void checkBoxesWriteTheirKeys_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("key");
    QTest::newRow("subfolders") << 0 << "checkSubDir";
    QTest::newRow("hidden") << 1 << "checkHdn";
    QTest::newRow("packages") << 2 << "checkPKG";
  }
  void checkBoxesWriteTheirKeys() {
    QFETCH(int, box);
    QFETCH(QString, key);
    Fixture f;
    QCheckBox* boxes[] = {f.window->checkSubdirectory, f.window->checkHiddenFiles, f.window->checkPackge};
    QCheckBox* b = boxes[box];
    f.window->show();
    QVERIFY(b->isChecked());  // defaults are "y"
    b->click();
    QCOMPARE(f.defaults.text(key.toStdString()).value(), std::string("n"));
    // Taken after the click, so the snapshot has to carry the new value already, without another
    // read of the defaults.
    const auto snap = f.settings.current();
    const std::string fields[] = {snap->checkSubDir, snap->checkHdn, snap->checkPKG};
    QCOMPARE(fields[box], std::string("n"));
    b->click();
    QCOMPARE(f.defaults.text(key.toStdString()).value(), std::string("y"));
  }

  // What is stored is a slider position, not a size: position 5 means 1 KB and position 0 means 0
  // bytes. The label and nub carry the size worked out from it.
  void sliderWritesPositionAndShowsTheSize() {
    Fixture f;
    // The default position stands for 100 KiB.
    QCOMPARE(f.window->textSlider->text(), QString("100 KB"));
    // The slider moves in whole steps, kSliderScale of them to one stored unit, so this value is
    // stored as 5.0.
    f.window->sizeSlider->setValue(5 * PreferenceWindow::kSliderScale);
    QCOMPARE(f.defaults.number("SkipLessThen").value(), 5.0);
    QCOMPARE(f.window->textSlider->text(), QString("1 KB"));
    QCOMPARE(f.settings.current()->nub, int64_t{1024});
    f.window->sizeSlider->setValue(0);
    QCOMPARE(f.window->textSlider->text(), QString("0 byte"));
    QCOMPARE(f.defaults.number("SkipLessThen").value(), 0.0);
  }

  // The token count runs 29 by default, 30 with jpg, still 30 after the repeat, 29 after
  // Backspace, then one less for the chip and none at the end. Each step relies on the one before
  // it.
  void tokenFieldStoresLowerCaseExtensions() {
    Fixture f;
    TokenField* field = f.window->tokenView;
    QCOMPARE(field->tokens().size(), 29);
    QCOMPARE(field->text().split(TokenField::kSeparator).first(), QString("h"));
    f.window->show();
    field->editor()->setFocus();
    QTest::keyClicks(field->editor(), "JPG");
    QTest::keyClick(field->editor(), Qt::Key_Return);
    // Enter adds the token and nothing else: no default button answers it.
    QCoreApplication::processEvents();
    QVERIFY(!f.window->findChild<QFileDialog*>());
    QVERIFY(f.window->isVisible());
    auto stored = f.defaults.texts("ignoreFileTypeList").value();
    QCOMPARE(stored.size(), size_t{30});
    QCOMPARE(stored.back(), std::string("jpg"));
    QCOMPARE(f.settings.current()->ignoreFileTypeList.back(), std::string("jpg"));
    // A repeated or dotted entry is the same token.
    QTest::keyClicks(field->editor(), ".Jpg,");
    // The comma ends an entry as Enter does. ".Jpg" loses its dot and capital, becomes the jpg
    // already there and adds nothing, and the editor is left empty for the Backspace that follows.
    QCOMPARE(field->tokens().size(), 30);
    // Backspace in the empty editor takes the last token out.
    QTest::keyClick(field->editor(), Qt::Key_Backspace);
    QCOMPARE(f.defaults.texts("ignoreFileTypeList").value().size(), size_t{29});
    // Clicking a chip's cross removes it.
    auto* chip = field->chips().first();
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->closeRect().center());
    // The first chip was "h", so "m" moves to the front.
    QCOMPARE(f.defaults.texts("ignoreFileTypeList").value().front(), std::string("m"));
    // An emptied field stores an empty list: no entry that would match every
    // file without an extension.
    field->setTokens({});
    // Stores the field's present content. The value() call in the check would throw for a missing
    // key, so the list must be stored as empty, not merely absent.
    f.window->setobj();
    QVERIFY(f.defaults.texts("ignoreFileTypeList").value().empty());
  }

  // A lone file is refused at the enter event, a mixed drop is accepted but adds only its two
  // folders, and a repeated folder adds nothing, so the list grows by exactly two.
  void droppedFoldersAreAddedOnce() {
    testsupport::TempDir dir;
    testsupport::makeDirs(dir / "a");
    testsupport::makeDirs(dir / "b");
    testsupport::writeFile(dir / "file.txt", "x");
    Fixture f;
    auto* list = f.window->ignoreScrollview;
    // Counts are taken relative to this, so the test does not depend on how many folders are
    // ignored by default.
    const size_t before = f.window->ignoreFolderList().size();
    QVERIFY(!sendDrop(list->viewport(), {urlOf(dir / "file.txt")}));
    QVERIFY(sendDrop(list->viewport(), {urlOf(dir / "a"), urlOf(dir / "file.txt"), urlOf(dir / "b")}));
    QVERIFY(f.window->folderAddPending());  // added 0.1 s after the drop
    // The first drop must be in the list before the next one, or the repeat of "a" would not be
    // tested against a stored folder.
    QTRY_VERIFY(!f.window->folderAddPending());
    QVERIFY(sendDrop(list->viewport(), {urlOf(dir / "a")}));
    QTRY_VERIFY(!f.window->folderAddPending());
    const auto stored = f.defaults.texts("ignoreFolderList").value();
    QCOMPARE(stored.size(), before + 2);
    QCOMPARE(stored[before], dir / "a");
    QCOMPARE(stored[before + 1], dir / "b");
    QCOMPARE(list->count(), static_cast<int>(before + 2));
    QCOMPARE(list->item(static_cast<int>(before))->toolTip(), QString::fromStdString(dir / "a"));
    QCOMPARE(f.settings.current()->ignoreFolderList, stored);
  }

  void windowClosedWithinTheDelayStillSavesTheDrop() {
    testsupport::TempDir dir;
    testsupport::makeDirs(dir / "late");
    Fixture f;
    f.window->acceptDrop({dir / "late"});
    QVERIFY(f.window->folderAddPending());
    f.window.reset();  // a new opening replaces the window at once
    // No event loop runs between the reset and this read, so the folder can only have been stored
    // while the window was being destroyed, not by its timer.
    QCOMPARE(f.defaults.texts("ignoreFolderList").value().back(), dir / "late");
  }

  void panelRefusesListedFoldersAndAddsTheChosen() {
    testsupport::TempDir dir;
    testsupport::makeDirs(dir / "listed");
    testsupport::makeDirs(dir / "fresh");
    Fixture f;
    f.window->acceptDrop({dir / "listed"});
    QTRY_VERIFY(!f.window->folderAddPending());
    // Counted after "listed" has been added, so the choice in the panel accounts for exactly one
    // more.
    const size_t before = f.window->ignoreFolderList().size();
    f.window->show();
    f.window->Add_Folder();
    auto* panel = f.window->findChild<QFileDialog*>();
    QVERIFY(panel && panel->isVisible());
    panel->setDirectory(QString::fromStdString(dir.path()));
    // The model is a child of Qt's own dialog; a native panel would not have one to find.
    auto* fsModel = panel->findChild<QFileSystemModel*>();
    QVERIFY(fsModel);
    auto* proxy = panel->proxyModel();
    // Asks the proxy, not the file system model, because the panel's views show the proxy's flags
    // and a folder greyed out there may still be enabled in the source.
    auto flagsOf = [&](const std::string& path) {
      return proxy->flags(proxy->mapFromSource(fsModel->index(QString::fromStdString(path))));
    };
    // The model reads folders in the background, so the entries are waited for before their flags
    // are compared.
    QTRY_VERIFY(fsModel->index(QString::fromStdString(dir / "fresh")).isValid());
    QVERIFY(!(flagsOf(dir / "listed") & Qt::ItemIsEnabled));
    QVERIFY(flagsOf(dir / "fresh") & Qt::ItemIsEnabled);
    for (auto* view : panel->findChildren<QListView*>())
      QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);
    panel->selectFile(QString::fromStdString(dir / "fresh"));
    // accept is protected in QFileDialog but public in QDialog; being virtual, it still runs the
    // file dialog's version through the cast.
    static_cast<QDialog*>(panel)->accept();  // what the Ignore button does
    QVERIFY(f.window->folderAddPending());  // saved 0.5 s after the choice
    QTRY_VERIFY(!f.window->folderAddPending());
    const auto stored = f.defaults.texts("ignoreFolderList").value();
    QCOMPARE(stored.size(), before + 1);
    QCOMPARE(stored.back(), dir / "fresh");
  }

  // Picks two rows that are not neighbours, "a" at n - 3 and "c" at n - 1. Once "a" is gone, "c"
  // sits at n - 2, so a removal that kept using the old row numbers would miss it. "b" must be the
  // last one left.
  void deleteKeyRemovesEverySelectedFolder() {
    testsupport::TempDir dir;
    for (const char* n : {"a", "b", "c"}) testsupport::makeDirs(dir / n);
    Fixture f;
    auto* list = f.window->ignoreScrollview;
    f.window->acceptDrop({dir / "a", dir / "b", dir / "c"});
    QTRY_VERIFY(!f.window->folderAddPending());
    const int n = list->count();
    // Only the two rows chosen next may be selected, whatever adding the folders left behind.
    list->clearSelection();
    list->item(n - 3)->setSelected(true);
    list->item(n - 1)->setSelected(true);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    const auto stored = f.defaults.texts("ignoreFolderList").value();
    QCOMPARE(static_cast<int>(stored.size()), n - 2);
    QCOMPARE(stored.back(), dir / "b");
    QCOMPARE(list->count(), n - 2);
  }

  // Each tab has its own window size, and the left edge moves to keep the middle in place: a
  // window 600 wide at x 300 would go to x 400 when 400 wide. Going back must give the exact first
  // position, so switching tabs does not make the window drift.
  void tabsResizeKeepingTopAndCentre() {
    Fixture f;
    f.window->show();
    f.window->move(300, 120);
    QCOMPARE(f.window->size(), PreferenceWindow::kSettingsSize);
    resultstest::saveShot(f.window.get(), "prefs-settings");
    const int centre = f.window->x() + f.window->width() / 2;
    f.window->tabs->setCurrentIndex(1);
    QCOMPARE(f.window->size(), PreferenceWindow::kAboutSize);
    resultstest::saveShot(f.window.get(), "prefs-about");
    QCOMPARE(f.window->y(), 120);
    QCOMPARE(f.window->x() + f.window->width() / 2, centre);
    f.window->tabs->setCurrentIndex(0);
    QCOMPARE(f.window->size(), PreferenceWindow::kSettingsSize);
    QCOMPARE(f.window->pos(), QPoint(300, 120));
  }

  void aboutTabShowsIdentityAndConfiguredLinks() {
    Fixture f;
    f.defaults.setText(preferences::kSupportURLKey, "https://support.example.test/help");
    f.defaults.setText(preferences::kWebsiteURLKey, "https://www.example.test/");
    // Built after the links are stored; the fixture's own window was made before them.
    PreferenceWindow window(f.settings, f.defaults);
    QCOMPARE(window.nameApp->text(), QString("Twinsweep"));
    // arg replaces both places with the same text, so 1.2 would give "Version 1.2 (1.2)".
    QCOMPARE(window.versionApp->text(), QString("Version %1 (%1)").arg(TWINSWEEP_VERSION));
    QVERIFY(window.websiteApp->text().contains("href=\"https://www.example.test/\""));
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    window.supportButton->click();
    // The handler holds for the whole process while catcher is local, so it is removed before the
    // check, which returns early on failure.
    QDesktopServices::unsetUrlHandler("https");
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl("https://support.example.test/help")});
  }
};

TWINSWEEP_QTEST_MAIN(PrefsWindowTest)
#include "prefs_window.moc"
