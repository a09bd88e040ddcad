// The Auto Select menu's folder rule and date choice on the results screen.
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>

#include <QPushButton>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/mainView.h"
#include "engine/Records.h"
#include "results_support.h"
#include "review/ui/ResultCells.h"
#include "review/ui/resultView.h"
#include "support/QtTestMain.h"
#include "support/TestEnv.h"

namespace {
// The main window wants a screen larger than the offscreen default.
const bool kLargeScreen = testsupport::useLargeOffscreenScreen();
}  // namespace

// Tests the keep rules by two routes: once through the real application, with files on disk and a
// full scan, and otherwise through a fixture that places two ready-made groups in the state and
// shows the results view alone. Menu actions are found by object name and triggered, and the
// folder dialog is filled in and accepted from code. The effect is read from
// duplicateSelectedArray, which receives the copies outside the kept folder, and from the toolbar
// state or the text of a row.
class KeepRulesGuiTest : public QObject {
  Q_OBJECT

  struct Fixture : resultstest::ScreenFixture {
    // Each file contains the last five characters of its own path, "a.txt" or "b.txt". The two
    // copies in a group are therefore equal, and their length matches the 5 given to
    // initWithURL().
    Fixture() {
      for (const char* p : {"work/a.txt", "backup/a.txt", "work/b.txt", "other/b.txt"})
        testsupport::writeFile(dir / p, std::string(p).substr(std::string(p).size() - 5));
      state.duplicateMainArray = {engine::duplicates::initWithURL({dir / "work/a.txt", dir / "backup/a.txt"}, 5),
                                  engine::duplicates::initWithURL({dir / "work/b.txt", dir / "other/b.txt"}, 5)};
      // Comes last, so the view is shown with both groups already in place.
      show();
    }
    // Gives null for an unknown name, so a caller should check the result before triggering it.
    QAction* action(const char* name) { return view->autoSelectMenu->findChild<QAction*>(name); }
  };

 private slots:
  // Through the real application: scan, results, Auto Select ▸ Keep copies
  // in folder…, then Keep Oldest by modification date, which is stored.
  void throughTheApplication() {
    testsupport::TempDir tree;
    // The character five places from the end is the file's letter: in "backup/a.txt", 12
    // characters long, index 7 is 'a'. Files of the same name thus hold the same 3000 bytes, and
    // the a and b files differ.
    for (const char* p : {"backup/a.txt", "work/a.txt", "work/b.txt", "other/b.txt"})
      testsupport::writeFileInOrder(tree / p, std::string(3000, p[std::strlen(p) - 5]));  // birth times order the copies
    auto owned = std::make_unique<platform::MemoryUserDefaults>();
    // Taken before ownership moves into the application, so the stored setting can still be read
    // at the end. It is valid only while app lives.
    platform::MemoryUserDefaults* defaults = owned.get();
    owned->setNumber("SkipLessThen", 0);
    AppDelegate app(std::move(owned));
    app.launch();
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    QVERIFY(resultstest::scanToResults(app, tree.path()));
    auto* view = qobject_cast<review::resultView*>(app.resultViewObj());
    QVERIFY(view);
    engine::ScanState& s = app.scanState();
    QCOMPARE(s.duplicateDisplayArray.size(), size_t{2});

    view->autoSelectMenu->findChild<QAction*>("keepInFolder")->trigger();
    QFileDialog* dialog = nullptr;
    // The lookup is repeated, and dialog assigned again, until the dialog has appeared.
    QTRY_VERIFY((dialog = app.window()->findChild<QFileDialog*>("keepFolderDialog")) != nullptr);
    dialog->setDirectory(QString::fromStdString(tree.path()));
    dialog->selectFile(QString::fromStdString(tree / "work"));
    if (!qgetenv("TWINSWEEP_SCREENSHOT_DIR").isEmpty()) QTest::qWait(400);  // the panel lists the folder in the background
    resultstest::saveShot(dialog, "keep-in-folder-dialog");
    // accept() is protected in QFileDialog, so it is called by name through the meta-object. On
    // the same thread this runs directly, and the selection can be checked on the next line.
    QMetaObject::invokeMethod(dialog, "accept");
    // work holds one copy from each group, so the other two, backup/a.txt and other/b.txt, are
    // selected.
    QCOMPARE(s.duplicateSelectedArray.size(), size_t{2});
    for (const auto& c : s.duplicateSelectedArray) QVERIFY(c->urlFile.find("/work/") == std::string::npos);
    QCOMPARE(app.typetoolbar, 6);
    if (!qgetenv("TWINSWEEP_SCREENSHOT_DIR").isEmpty()) QTest::qWait(150);  // the rebuild after a rule is a delayed step
    resultstest::saveShot(app.window(), "results-keep-in-folder");

    view->autoSelectMenu->findChild<QAction*>("keepByModified")->trigger();
    QCOMPARE(defaults->text("keepByDate").value_or(""), std::string("modified"));
  }

  void keepInFolderAsksForTheFolderAndKeepsItsCopies() {
    Fixture f;
    QAction* item = f.action("keepInFolder");
    QVERIFY(item);
    QCOMPARE(item->text(), QString("Keep copies in folder…"));
    item->trigger();
    QFileDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = f.view->findChild<QFileDialog*>("keepFolderDialog")) != nullptr);
    QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
    dialog->setDirectory(QString::fromStdString(f.dir.path()));
    dialog->selectFile(QString::fromStdString(f.dir / "backup"));
    QMetaObject::invokeMethod(dialog, "accept");
    QCOMPARE(f.state.duplicateSelectedArray.size(), size_t{1});
    QCOMPARE(f.state.duplicateSelectedArray[0]->urlFile, f.dir / "work/a.txt");
    QCOMPARE(f.relay.toolbarStates.back(), 6);
  }

  void copyRowsShowTheDateTheRulesUse() {
    Fixture f;
    const QRect r = f.view->sameList->visualRect(f.view->sameList->model()->index(0, 0));
    auto* delegate = f.view->sameList->itemDelegate();
    QVERIFY(delegate);
    // Builds and fills a new cell for row 0 on each call, so the text reflects the state at that
    // moment and not an earlier one.
    auto cellText = [&] {
      review::sameListRow cell;
      cell.resize(r.size());
      cell.fill(f.list, 0);
      return cell.dateFile->text();
    };
    const engine::DateBasis firstBasis = f.state.duplicateDisplayArray[0]->orderedBy;
    // The expected word follows the basis recorded in the group, so the check holds whether the
    // copies were ordered by creation or by modification date.
    QVERIFY(cellText().startsWith(firstBasis == engine::DateBasis::Created ? "Created " : "Modified "));
    f.action("keepByModified")->trigger();
    QVERIFY(cellText().startsWith("Modified "));
    // popup() returns at once, unlike exec(), so the test can go on to read the check mark while
    // the menu is open.
    f.view->autoSelectMenu->popup(QPoint(0, 0));
    QTRY_VERIFY(f.view->autoSelectMenu->isVisible());
    QVERIFY(f.action("keepByModified")->isChecked());
    f.view->autoSelectMenu->hide();
  }
};

TWINSWEEP_QTEST_MAIN(KeepRulesGuiTest)
#include "keep_rules.moc"
