// The interface under a German locale: the program's translation and Qt's own
// are loaded at start, texts built from parts read as German, and sizes take
// the locale's decimal comma.
#include <QAbstractItemModel>
#include <QDialogButtonBox>
#include <QListView>
#include <QFileDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <cstdlib>
#include <string>

#include "app/AppDelegate.h"
#include "app/ResultsFileActions.h"
#include "app/UndoAction.h"
#include "app/Translations.h"
#include "app/mainView.h"
#include "app/toolBarView.h"
#include "removal/Undo.h"
#include "removal/ui/DeletingPanel.h"
#include "removal/ui/RemovalSummarySheet.h"
#include "resources/Images.h"
#include "review/SizeFormat.h"
#include "review/ui/resultView.h"
#include "support/TestEnv.h"

namespace {

// Starts the whole application under a forced German locale and compares the texts it shows.
// main() sets the locale variables before QApplication exists, and initTestCase() then installs
// the translations on that instance before the first check. Slots that need the main window build
// their own AppDelegate from fresh in-memory settings with SkipLessThen at 0, add folders and
// press the toolbar's next button twice, once to scan and once to open the results. The remaining
// slots build a dialog or call a formatting function directly, with no scan.
std::unique_ptr<platform::UserDefaults> testDefaults() {
  auto d = std::make_unique<platform::MemoryUserDefaults>();
  d->setNumber("SkipLessThen", 0);
  return d;
}

// The titles come in menu bar order and keep the "&" that marks the keyboard shortcut, so expected
// strings must contain it.
QStringList menuTitles(AppDelegate& app) {
  QStringList titles;
  for (QAction* a : app.window()->menuBar()->actions()) titles << a->text();
  return titles;
}

}  // namespace

// Has its own main() instead of the shared test macro, because the locale must be in place before
// the application object is created.
class GermanUiTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this slot once, before all the others, so every text below is looked up with the
  // translations installed.
  void initTestCase() { translations::install(*QCoreApplication::instance()); }

  void sizesTakeTheDecimalComma() {
    // Units are decimal: 1500 / 1000 is 1.5, and 12345678 / 1000000 is rounded to 12.3. Below 1000
    // the plain byte count is shown without decimals, and zero is written as a word.
    QCOMPARE(review::convertNumberToString(1500), std::string("1,5 KB"));
    QCOMPARE(review::convertNumberToString(12'345'678), std::string("12,3 MB"));
    QCOMPARE(review::convertNumberToString(999), std::string("999 Byte"));
    QCOMPARE(review::plainSizeString(0), std::string("Null KB"));
  }

  void sentencesBuiltFromPartsReadAsGerman() {
    using removal::RemovalMethod;
    // The count selects singular or plural and the method selects the verb, so the two calls
    // together cover both choices.
    QCOMPARE(removal::DeletingPanel::messageTextFor(RemovalMethod::MoveToTrash, 1),
             QString("Möchten Sie das ausgewählte Objekt wirklich in den Papierkorb verschieben?"));
    QCOMPARE(removal::DeletingPanel::messageTextFor(RemovalMethod::PermanentDelete, 3),
             QString("Möchten Sie die ausgewählten Objekte wirklich endgültig löschen?"));
  }

  void aScanReadsGermanFromStartToResults() {
    testsupport::TempDir tree;
    // Both files hold the same 1500 bytes, which gives the scan one pair of duplicates to find.
    testsupport::writeFile(tree / "a/Bild.jpg", std::string(1500, 'x'));
    testsupport::writeFile(tree / "b/Bild.jpg", std::string(1500, 'x'));
    AppDelegate app(testDefaults());
    app.launch();

    QCOMPARE(menuTitles(app), QStringList({"&Datei", "&Bearbeiten", "&Fenster", "&Hilfe"}));
    QCOMPARE(app.nextButton()->text(), QString("Suchen"));
    QCOMPARE(app.toolBarViewObj()->textProgress()->text(), QString("Wählen Sie die zu durchsuchenden Ordner."));

    app.mainViewObj()->checkAndReloadTableView({tree / "a", tree / "b"});
    // The first press starts the scan, which goes on in the background; typetoolbar reaching 4
    // shows that the results can be opened. The limit of 30 seconds leaves room for a slow
    // machine.
    app.nextButtonAction_toolbar();
    QTRY_COMPARE_WITH_TIMEOUT(app.typetoolbar, int64_t(4), 30000);
    // The same button now opens the results, and the screen has changed by the time the call
    // returns.
    app.nextButtonAction_toolbar();
    QCOMPARE(app.typewindow, int64_t(2));
    // The bold count and the instruction are split where the German
    // instruction begins.
    const QString status = app.toolBarViewObj()->textProgress()->text();
    // The amount is left open, but a decimal comma is required. On failure the full status text is
    // printed.
    QVERIFY2(status.contains(QRegularExpression("\\d Duplikate\\. Insgesamt: \\d+,\\d+ KB")), qPrintable(status));
    QVERIFY2(status.contains("Wählen Sie Duplikate zum Entfernen aus."), qPrintable(status));
    auto* results = qobject_cast<review::resultView*>(app.resultViewObj());
    QCOMPARE(results->autoSelectBTN->text(), QString("Auto-Auswahl"));
    // The action is looked up by its object name, which stays the same in every language, unlike
    // its text.
    QAction* keepIn = results->findChild<QAction*>("keepInFolder");
    QVERIFY(keepIn);
    QCOMPARE(keepIn->text(), QString("Kopien in Ordner behalten …"));

    results_file::chooseAndExport(app);
    // The export call returns with the panel still open, so it can be found as a child of the
    // window. It is rejected below, and no file is chosen.
    auto* exportPanel = app.window()->findChild<QFileDialog*>("exportResultsPanel");
    QVERIFY(exportPanel);
    QCOMPARE(exportPanel->windowTitle(), QString("Ergebnisse exportieren"));
    exportPanel->reject();
    // Toolbar images carry words: the German drawings are used.
    QCOMPARE(resources::imagePath("btn_new_scan"), QString(":/images/de/btn_new_scan.svg"));
  }

  // The core's own sentences, which the command line keeps English, read as
  // German in the window.
  void undoAndSummaryReadAsGerman() {
    // No removal has taken place in the isolated environment, so the dialog has nothing to undo
    // and must say so.
    app::UndoResultDialog undo(removal::undoLastRun(), nullptr);
    QCOMPARE(undo.windowTitle(), QString("Letztes Entfernen widerrufen"));
    QCOMPARE(undo.heading->text(), QString("Es gibt kein Entfernen zum Widerrufen."));

    // The outcomes are filled in by hand; the paths are only shown as text and need no files
    // behind them.
    removal::RemovalOutcome moved;
    moved.path = "/tmp/a/Bild.jpg";
    moved.state = removal::OutcomeState::Removed;
    removal::RemovalOutcome stayed;
    stayed.path = "/tmp/b/Bild.jpg";
    stayed.reason = removal::kChangedSinceScan;
    removal::RemovalSummarySheet sheet(removal::RemovalMethod::MoveToTrash, {moved, stayed}, nullptr);
    QCOMPARE(sheet.windowTitle(), QString("Zusammenfassung des Entfernens"));
    // Of the two outcomes only the one marked Removed is counted, hence one copy and the singular
    // wording.
    QCOMPARE(sheet.doneText->text(), QString("In den Papierkorb verschoben: 1 Kopie."));
    QCOMPARE(sheet.openTrashButton->text(), QString("Papierkorb öffnen"));
    // A row that stayed ends with its reason on a line of its own; the part before it is not
    // compared.
    const QString stayedRow = sheet.list->model()->index(0, 0).data().toString();
    QVERIFY2(stayedRow.endsWith("\nseit der Suche geändert"), qPrintable(stayedRow));
  }

  // Not a check: the German picture of the README, taken when asked for with
  // TWINSWEEP_SCREENSHOT_DIR.
  void screenshot() {
    const char* dir = std::getenv("TWINSWEEP_SCREENSHOT_DIR");
    // QSKIP leaves the slot here, so an ordinary run creates none of the large files below.
    if (!dir) QSKIP("set TWINSWEEP_SCREENSHOT_DIR to take the screenshot");
    testsupport::TempDir tree;
    const std::string photo(2'400'000, 'p');
    for (const char* name : {"Strand", "Hafen", "Leuchtturm", "Dünen"}) {
      // Appending the name makes each photo differ from the others while its two copies stay
      // equal. That gives four pairs, and the two document pairs below bring the total to six.
      testsupport::writeFile(tree / ("Urlaub 2024/" + std::string(name) + ".jpg"), photo + name);
      testsupport::writeFile(tree / ("Sicherung/Urlaub 2024/" + std::string(name) + ".jpg"), photo + name);
    }
    testsupport::writeFile(tree / "Dokumente/Steuer 2023.pdf", std::string(480'000, 's'));
    testsupport::writeFile(tree / "Downloads/Steuer 2023 (1).pdf", std::string(480'000, 's'));
    testsupport::writeFile(tree / "Downloads/Rechnung.txt", std::string(12'000, 'r'));
    testsupport::writeFile(tree / "Dokumente/Rechnung Kopie.txt", std::string(12'000, 'r'));
    AppDelegate app(testDefaults());
    app.launch();
    app.mainViewObj()->checkAndReloadTableView(
        {tree / "Urlaub 2024", tree / "Sicherung", tree / "Dokumente", tree / "Downloads"});
    app.nextButtonAction_toolbar();
    QTRY_COMPARE_WITH_TIMEOUT(app.typetoolbar, int64_t(4), 30000);
    app.nextButtonAction_toolbar();
    QTest::qWait(500);  // the results screen's slide ends before the picture
    // save() returns false when the target folder is missing, which fails the slot instead of
    // losing the picture silently.
    QVERIFY(app.window()->grab().save(QString::fromLocal8Bit(dir) + "/results-german.png"));
  }

  // Qt's own texts come from qtbase's German translation.
  void qtsOwnTextsAreGermanToo() {
    // The button can be read without showing the box, since its text is set when the box is built.
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QString("Abbrechen"));
  }
};

int main(int argc, char** argv) {
  testsupport::isolateEnvironment();
  // The program reads these through QLocale::system(); Qt needs no
  // generated glibc locale for them.
  setenv("LANG", "de_DE.UTF-8", 1);
  setenv("LANGUAGE", "de", 1);
  // LC_ALL would override LANG, and the two category variables would override it for numbers and
  // messages, so a value inherited from the caller's shell could bring back another language or a
  // decimal point.
  unsetenv("LC_ALL");
  unsetenv("LC_NUMERIC");
  unsetenv("LC_MESSAGES");
  QApplication app(argc, argv);
  // Font sizes are worked out for 96 dpi whatever the screen reports, as QTEST_MAIN also does.
  app.setAttribute(Qt::AA_Use96Dpi, true);
  GermanUiTest tc;
  return QTest::qExec(&tc, argc, argv);
}

#include "german_ui.moc"
