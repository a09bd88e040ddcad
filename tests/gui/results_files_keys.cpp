// The results beyond one sitting, through the real application: export to
// JSON and CSV, open a saved file again (with what changed dropped and the
// removal checks still in force), the figures of a removal and the summary
// after one that left copies in place, the results screen's notes, and the
// main window's keys.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>

#include "app/AppDelegate.h"
#include "app/UndoAction.h"
#include "app/ResultsFileActions.h"
#include "app/mainView.h"
#include "classic/ui/ClassicWindow.h"
#include "platform/Paths.h"
#include "platform/ui/FileActions.h"
#include "removal/ui/DeletingPanel.h"
#include "removal/ui/RemovalSummarySheet.h"
#include "results_support.h"
#include "review/ResultsFile.h"
#include "review/SizeFormat.h"
#include "review/ui/ResultsNotes.h"
#include "review/ui/resultView.h"
#include "support/QtTestMain.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

const bool kLargeScreen = testsupport::useLargeOffscreenScreen();

void write(const std::string& path, const std::string& bytes) { testsupport::writeFileInOrder(path, bytes); }

// Three groups: two text files, three photos, and two folders.
void makeTree(const testsupport::TempDir& tree) {
  write(tree / "docs/report.txt", std::string(3000, 'r'));
  write(tree / "old/report.txt", std::string(3000, 'r'));
  for (const char* p : {"Pictures/a.jpg", "Backup/a.jpg", "Backup/b.jpg"}) write(tree / p, std::string(9000, 'p'));
  for (const char* album : {"AlbumA", "AlbumB"}) {
    write(tree / (std::string(album) + "/one.dat"), std::string(2500, '1'));
    write(tree / (std::string(album) + "/two.dat"), std::string(2600, '2'));
  }
  for (const char* f : {"docs", "old", "Pictures", "Backup"})
    write(tree / (std::string(f) + "/own-" + f), std::string(f) + " only");
}

std::unique_ptr<platform::MemoryUserDefaults> defaults() {
  auto d = std::make_unique<platform::MemoryUserDefaults>();
  d->setNumber("SkipLessThen", 0);
  return d;
}

template <typename T>
T* waitForChild(QObject* parent, const char* name) {
  T* found = nullptr;
  (void)QTest::qWaitFor([&] { return (found = parent->findChild<T*>(name)) && found->isVisible(); }, 3000);
  return found;
}

size_t copiesListed(const engine::ScanState& s) {
  size_t n = 0;
  for (const auto& g : s.duplicateMainArray) n += g->listAll.size();
  return n;
}

}  // namespace

class ResultsFilesKeysTest : public QObject {
  Q_OBJECT

 private slots:
  void exportOpenAgainAndRemoveWithTheChecks() {
    testsupport::TempDir tree;
    makeTree(tree);
    AppDelegate app(defaults());
    app.launch();
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    QVERIFY(resultstest::scanToResults(app, tree.path()));
    engine::ScanState& s = app.scanState();
    QCOMPARE(s.duplicateMainArray.size(), size_t{3});
    auto* view = qobject_cast<review::resultView*>(app.resultViewObj());

    // The notes: one copy of each group freed, and what the preferences leave out.
    uint64_t reclaim = 0;
    for (const auto& g : s.duplicateMainArray) reclaim += static_cast<uint64_t>(g->sizeFile) * (g->listAll.size() - 1);
    QVERIFY2(view->notes->reclaimText->text().endsWith(QString::fromStdString(review::convertNumberToString(reclaim))),
             qPrintable(view->notes->reclaimText->text()));
    QVERIFY2(view->notes->leftOut->text().contains("29 ignored kinds (.h, .m, .php, .css, …)"),
             qPrintable(view->notes->leftOut->text()));
    QVERIFY(!view->notes->leftOut->text().contains("files under"));  // the floor is 0 here
    emit view->notes->leftOut->linkActivated("preferences");
    QVERIFY(app.setting() && app.setting()->isVisible());
    app.setting()->close();
    resultstest::saveShot(app.window(), "results-notes");

    // Select a photo copy, then export through the menu's panel.
    const std::string keptPhoto = tree / "Pictures/a.jpg";
    for (const auto& g : s.duplicateMainArray)
      for (const auto& c : g->listAll)
        if (c->urlFile == tree / "Backup/b.jpg") s.duplicateSelectedArray.push_back(c);
    app.validateMenus();
    QVERIFY(app.menuAction(menutag::kExportResults)->isEnabled());
    app.menuAction(menutag::kExportResults)->trigger();
    auto* panel = waitForChild<QFileDialog>(app.window(), "exportResultsPanel");
    QVERIFY(panel);
    QCOMPARE(panel->directory().absolutePath(), QString::fromStdString(platform::homeFolder()));
    if (!qgetenv("TWINSWEEP_SCREENSHOT_DIR").isEmpty()) QTest::qWait(200);  // the listing fills in the background
    resultstest::saveShot(panel, "export-results");
    testsupport::TempDir out;
    panel->setDirectory(QString::fromStdString(out.path()));
    panel->findChild<QLineEdit*>("fileNameEdit")->setText("saved.json");
    QMetaObject::invokeMethod(panel, "accept");
    std::string error;
    auto doc = review::readResultsFile(out / "saved.json", error);
    QVERIFY2(doc, error.c_str());
    QCOMPARE(doc->groups.size(), size_t{3});
    QCOMPARE(doc->selected, std::vector<std::string>{tree / "Backup/b.jpg"});
    QVERIFY(results_file::exportTo(app, out / "saved.csv", results_file::Format::Csv));
    const std::string csv = testsupport::readFile(out / "saved.csv");
    QCOMPARE(std::count(csv.begin(), csv.end(), '\n'), std::ptrdiff_t(1 + 7));
    QVERIFY(csv.find("," + tree / "Backup/b.jpg" + ",selected\r\n") != std::string::npos);

    // A file that is no results file is refused with the reason.
    testsupport::writeFile(out / "notes.json", "{\"groups\": [oops]}");
    app.startOver();
    QVERIFY(!results_file::openFrom(app, out / "notes.json"));
    auto* refused = waitForChild<QMessageBox>(app.window(), "openResultsError");
    QVERIFY(refused && refused->informativeText().contains("at byte"));
    refused->close();
    QCOMPARE(app.typewindow, 0);

    // Things change on disk; the saved results open through the menu again.
    fs::remove(tree / "old/report.txt");  // the text group is left with one copy
    app.validateMenus();
    app.menuAction(menutag::kOpenResults)->trigger();
    auto* openPanel = waitForChild<QFileDialog>(app.window(), "openResultsPanel");
    QVERIFY(openPanel);
    openPanel->selectFile(QString::fromStdString(out / "saved.json"));
    QMetaObject::invokeMethod(openPanel, "accept");
    QTRY_COMPARE(app.typewindow, 2);
    QCOMPARE(app.typetoolbar, 6);  // the saved selection came back
    QCOMPARE(s.duplicateMainArray.size(), size_t{2});
    QCOMPARE(copiesListed(s), size_t{5});
    auto* notice = waitForChild<QMessageBox>(app.window(), "openResultsNotice");
    QVERIFY(notice);
    QCOMPARE(notice->informativeText(), QString("1 copy is gone or has changed since the results were saved. "
                                                "1 group was left out: fewer than two of its copies are still in place."));
    notice->close();

    // After the load another copy changes: its removal is refused, the
    // other goes, and the summary tells both.
    for (const auto& g : s.duplicateMainArray)
      for (const auto& c : g->listAll)
        if (c->urlFile == tree / "Backup/a.jpg") s.duplicateSelectedArray.push_back(c);
    write(tree / "Backup/a.jpg", std::string(9000, 'p') + "!");
    app.validateMenus();
    app.removeSelectedFiles();
    auto* review = qobject_cast<DeletingPanel*>(app.deleteingWindow());
    QVERIFY(review && review->isVisible());
    QVERIFY2(review->summary->text().contains("Removing them frees"), qPrintable(review->summary->text()));
    review->tDelete->click();
    auto* alert = review->alertConform.data();
    QVERIFY(alert);
    auto* figures = alert->findChild<QLabel*>("removalFigures");
    QVERIFY(figures);
    QVERIFY2(figures->text().startsWith("This frees ") && figures->text().contains("2 copies") &&
                 figures->text().contains("Trash is emptied"),
             qPrintable(figures->text()));
    alert->methodPopUp->setCurrentIndex(1);  // Permanent Delete: no Trash to empty
    QVERIFY(!figures->text().contains("Trash"));
    alert->methodPopUp->setCurrentIndex(0);
    resultstest::saveShot(alert, "review-confirm-figures");
    alert->yesButton->click();
    QTRY_VERIFY(!fs::exists(tree / "Backup/b.jpg"));
    QVERIFY(fs::exists(tree / "Backup/a.jpg"));
    QVERIFY(fs::exists(keptPhoto));

    QTRY_VERIFY(review->report);
    auto* sheet = qobject_cast<removal::RemovalSummarySheet*>(review->report.data());
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->isVisible());
    QCOMPARE(sheet->doneText->text(), QString("Moved to the Trash: 1 copy."));
    QCOMPARE(sheet->doneList->model()->rowCount(), 1);
    QCOMPARE(sheet->list->model()->rowCount(), 1);
    QVERIFY(sheet->list->model()->index(0, 0).data().toString().contains(removal::kChangedSinceScan));
    QVERIFY(sheet->undoButton && sheet->undoButton->isVisible() && sheet->undoButton->isEnabled());
    QCOMPARE(sheet->undoButton->objectName(), QString("undoButton"));
    resultstest::saveShot(sheet, "removal-summary");
    std::vector<std::string> opened;
    platform::ui::setFileActionHooks({{}, {}, [&](const std::string& url) {
                                        opened.push_back(url);
                                        return url != "trash:///";  // no handler for the trash address
                                      }});
    sheet->openTrashButton->click();
    QCOMPARE(opened.size(), size_t{2});
    QVERIFY2(QString::fromStdString(opened[1]).endsWith("/Trash/files"), opened[1].c_str());
    platform::ui::setFileActionHooks({});
    // Undo on the sheet puts the trashed copy back and says so.
    sheet->undoButton->click();
    QTRY_VERIFY(fs::exists(tree / "Backup/b.jpg"));
    QTRY_VERIFY(app.window()->findChild<app::UndoResultDialog*>());
    delete app.window()->findChild<app::UndoResultDialog*>();
  }

  void openAndShowSayWhenNothingAnswers() {
    testsupport::TempDir tree;
    makeTree(tree);
    AppDelegate app(defaults());
    app.launch();
    QVERIFY(resultstest::scanToResults(app, tree.path()));
    auto* view = qobject_cast<review::resultView*>(app.resultViewObj());
    platform::ui::setFileActionHooks({{}, {}, [](const std::string&) { return false; }});
    view->openButton->click();
    QMessageBox* box = nullptr;
    QTRY_VERIFY((box = app.window()->findChild<QMessageBox*>("fileActionFailed")) != nullptr);
    QVERIFY2(box->text().startsWith("No application"), qPrintable(box->text()));
    delete box;
    view->revealButton->click();  // no session bus here: the folder, which nothing opens either
    QTRY_VERIFY((box = app.window()->findChild<QMessageBox*>("fileActionFailed")) != nullptr);
    QVERIFY2(box->text().startsWith("No file manager"), qPrintable(box->text()));
    delete box;
    platform::ui::setFileActionHooks({});
  }

  void keysDriveTheMainWindow() {
    testsupport::TempDir tree;
    makeTree(tree);
    AppDelegate app(defaults());
    app.launch();
    QVERIFY(QTest::qWaitForWindowActive(app.window()));
    QVERIFY(resultstest::scanToResults(app, tree.path()));
    engine::ScanState& s = app.scanState();
    auto* view = qobject_cast<review::resultView*>(app.resultViewObj());
    QWidget* w = app.window();

    // The classic commands are in the classic window's menu bar, not here.
    QAction* classicFind = app.menuAction(menutag::kFind);
    QVERIFY(classicFind);
    for (QAction* top : w->findChild<QMenuBar*>()->actions())
      QVERIFY2(!top->menu() || !top->menu()->actions().contains(classicFind), qPrintable(top->text()));
    QVERIFY(app.classicWindow()->menuBar()->actions().size() == 1);

    // Arrows: down the groups, right into the copies, down a copy.
    QVERIFY(view->duplicateListMain->hasFocus());
    QCOMPARE(view->list().selectedMain, 0);
    QTest::keyClick(view->duplicateListMain, Qt::Key_Down);
    QCOMPARE(view->list().selectedMain, 1);
    QTest::keyClick(view->duplicateListMain, Qt::Key_Right);
    QVERIFY(view->sameList->hasFocus());
    QTest::keyClick(view->sameList, Qt::Key_Down);
    QCOMPARE(view->list().rowSubSave, 1);
    // Space ticks the current copy; Space in the groups list ticks it too.
    QTest::keyClick(view->sameList, Qt::Key_Space);
    QCOMPARE(s.duplicateSelectedArray.size(), size_t{1});
    QCOMPARE(s.duplicateSelectedArray[0], view->list().currentGroup()->listAll[1]);
    QCOMPARE(app.typetoolbar, 6);
    QTest::keyClick(view->sameList, Qt::Key_Left);
    QVERIFY(view->duplicateListMain->hasFocus());
    QTest::keyClick(view->duplicateListMain, Qt::Key_Space);
    QCOMPARE(s.duplicateSelectedArray.size(), size_t{0});
    QCOMPARE(app.typetoolbar, 5);

    // Delete reviews the selection, and only with one.
    QTest::keyClick(w, Qt::Key_Delete);
    QVERIFY(!app.deleteingWindow());
    QTest::keyClick(view->duplicateListMain, Qt::Key_Space);
    QTest::keyClick(w, Qt::Key_Delete);
    QVERIFY(app.deleteingWindow() && app.deleteingWindow()->isVisible());
    app.deleteingWindow()->close();
    QTRY_VERIFY(!app.deleteingWindow() || !app.deleteingWindow()->isVisible());
    QTRY_VERIFY(QApplication::activeWindow() == w);

    // Ctrl+F finds, and typing then searches.
    QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(view->searchfieldDuplicate->hasFocus());
    // Ctrl+, opens the preferences.
    QPointer<QWidget> before = app.setting();
    QTest::keyClick(w, Qt::Key_Comma, Qt::ControlModifier);
    QVERIFY(app.setting() != before.data() && app.setting()->isVisible());
    app.setting()->close();
    QTRY_VERIFY(QApplication::activeWindow() == w);
    // Ctrl+N goes back for a new scan.
    QTest::keyClick(w, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(app.typewindow, 0);
    QCOMPARE(app.typetoolbar, 0);
  }
};

TWINSWEEP_QTEST_MAIN(ResultsFilesKeysTest)
#include "results_files_keys.moc"
