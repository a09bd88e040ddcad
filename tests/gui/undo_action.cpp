// Edit ▸ Undo Last Removal through the real application: when it is offered,
// what its result dialog says, and the confirmation's word on undoing.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>

#include "app/AppDelegate.h"
#include "app/UndoAction.h"
#include "platform/FileFacts.h"
#include "platform/UserDefaults.h"
#include "removal/ui/DeletingPanel.h"
#include "support/QtTestMain.h"
#include "support/TestEnv.h"

namespace {

// Adds nothing to its base. Both removals in this file run against it instead of a host belonging
// to the application.
struct QuietHost : removal::NullRemovalHost {};

// Trashes `removed` from a group of equal files, as a removal run does.
void trashCopies(const std::vector<std::string>& all, const std::vector<std::string>& removed) {
  // This state is local, so the application under test learns nothing of the run from it. The two
  // meet only outside it, through XDG_STATE_HOME as init() set it.
  engine::ScanState state;
  QuietHost host;
  auto g = std::make_shared<engine::duplicates>();
  for (const auto& p : all) {
    // The size is read before the push, so successive copies get 1000.0, 1001.0, 1002.0.
    auto c = engine::duplicateFile::initWithURL(p, 1000.0 + static_cast<double>(g->listAll.size()));
    if (auto f = platform::lstatFacts(p)) c->seen = engine::FileIdentity::of(*f);
    g->listAll.push_back(c);
    // Paths are matched as exact strings, so each one in `removed` must be spelled as it is in
    // `all`; one that differs is silently left unselected.
    for (const auto& r : removed)
      if (r == p) state.duplicateSelectedArray.push_back(c);
  }
  // `all` must not be empty, and its first path becomes the group's original, so callers put the
  // copy that stays first.
  g->original = all.front();
  state.duplicateMainArray = {g};
  removal::Remover remover(state, host);
  remover.run(removal::RemovalMethod::MoveToTrash);
}

}  // namespace

// Qt Test runs the slots in declaration order on one object, so state_ and whatever is recorded in
// it carry over from one test to the next.
class UndoActionTest : public QObject {
  Q_OBJECT

  testsupport::TempDir state_;

 private slots:
  // Runs before every test, so a test that returns early from a failed check cannot leave its own
  // XDG_STATE_HOME to the next one.
  void init() { setenv("XDG_STATE_HOME", state_.path().c_str(), 1); }

  void menuItemUndoesTheLastRunAndSaysWhatStayed() {
    testsupport::TempDir tree;
    const std::string kept = tree / "Pictures/Holiday/IMG_2041.jpg";
    const std::string back = tree / "Pictures/Holiday copy/IMG_2041.jpg";
    const std::string taken = tree / "Desktop/IMG_2041.jpg";
    for (const auto& p : {kept, back, taken}) testsupport::writeFile(p, std::string(4000, 'j'));

    AppDelegate app(std::make_unique<platform::MemoryUserDefaults>());
    app.launch();
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    QAction* undo = app.menuAction(menutag::kUndoRemoval);
    QVERIFY(undo);
    QCOMPARE(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QMenu* edit = nullptr;
    for (QMenu* m : app.menus())
      if (m->actions().contains(undo)) edit = m;
    QVERIFY(edit);
    QCOMPARE(edit->title(), QStringLiteral("&Edit"));
    app.validateMenus();
    QVERIFY(!undo->isEnabled());

    trashCopies({kept, back, taken}, {back, taken});
    // Occupies the path after the run has emptied it, so of the two trashed copies only `back` can
    // return: hence "1 of 2" below.
    testsupport::writeFile(taken, "a new picture at the same place");
    app.validateMenus();
    QVERIFY(undo->isEnabled());

    // Qt matches a window shortcut only in the active window, so this has to come before the key
    // press.
    app.window()->activateWindow();
    QTest::keyClick(app.window(), Qt::Key_Z, Qt::ControlModifier);
    app::UndoResultDialog* dialog = nullptr;
    // The assignment sits inside the polled expression, so `dialog` is set by the attempt that
    // succeeds.
    QTRY_VERIFY((dialog = app.window()->findChild<app::UndoResultDialog*>()) != nullptr);
    QVERIFY(dialog->heading->text().startsWith("Restored 1 of 2 copies from “Move to Trash” of "));
    QCOMPARE(dialog->list->count(), 2);
    QVERIFY(dialog->list->item(0)->text().startsWith(QString::fromStdString(back) + "\n"));
    QVERIFY(dialog->list->item(0)->data(Qt::UserRole).toBool());
    QCOMPARE(dialog->list->item(1)->text(),
             QString::fromStdString(taken) +
                 "\n    Not restored: another item now stands at its path; left in the Trash");
    QCOMPARE(dialog->note->text(),
             QStringLiteral("Restored items are not added back to the results; scan again to see them."));
    QCOMPARE(testsupport::readFile(back), std::string(4000, 'j'));
    // Checked without another validateMenus(), so the undo itself must have refreshed the action.
    QVERIFY(!undo->isEnabled());  // the run is marked undone; none is left

    if (const char* dir = std::getenv("TWINSWEEP_SCREENSHOT_DIR")) {
      QTest::qWait(200);  // the dialog's layout settles before the picture
      dialog->grab().save(QString::fromLocal8Bit(dir) + "/undo-result.png");
    }
    dialog->okButton->click();
    QTRY_VERIFY(!app.window()->findChild<app::UndoResultDialog*>());
  }

  void nothingToUndoSaysSo() {
    // Relies on the first test having undone its run, since both use the same state folder.
    const removal::UndoReport none = removal::undoLastRun();
    app::UndoResultDialog dialog(none, nullptr);
    QCOMPARE(dialog.heading->text(), QStringLiteral("There is no removal to undo."));
    QVERIFY(dialog.list->isHidden());
    QVERIFY(dialog.note->isHidden());
  }

  void aRunThatCannotBeJournaledIsDoneAndSaysSo() {
    // No folder can be made where a regular file stands, whatever the user's permissions, so
    // recording the run is bound to fail.
    testsupport::writeFile(state_ / "blocked", "a file where the state folder would be");
    setenv("XDG_STATE_HOME", (state_ / "blocked").c_str(), 1);
    testsupport::TempDir tree;
    const std::string a = tree / "a.txt", b = tree / "b.txt";
    testsupport::writeFile(a, "same");
    testsupport::writeFile(b, "same");
    engine::ScanState state;
    QuietHost host;
    auto g = std::make_shared<engine::duplicates>();
    for (const auto& p : {a, b}) {
      auto c = engine::duplicateFile::initWithURL(p, 1000.0 + static_cast<double>(g->listAll.size()));
      c->seen = engine::FileIdentity::of(*platform::lstatFacts(p));
      g->listAll.push_back(c);
    }
    g->original = a;
    state.duplicateMainArray = {g};
    state.duplicateSelectedArray = {g->listAll[1]};
    removal::Remover remover(state, host);
    QWidget window;
    window.show();
    // The window is declared after `state` and `remover`, so it and its child panel are destroyed
    // before the objects the panel was given.
    auto* panel = new DeletingPanel(state, remover, &window);
    panel->open();
    panel->runRemoval(removal::RemovalMethod::MoveToTrash);
    QTRY_VERIFY(window.findChild<QMessageBox*>("journalWarning"));
    QVERIFY(!std::filesystem::exists(b));
    auto* box = window.findChild<QMessageBox*>("journalWarning");
    QVERIFY(box->text().startsWith("The removal was done, but it could not be recorded, so it cannot be undone: cannot make "));
    setenv("XDG_STATE_HOME", state_.path().c_str(), 1);
  }

  void confirmationSaysWhichMethodsCanBeUndone() {
    removal::ConfirmRemovalAlert alert(2, 0, nullptr);
    for (int i = 0; i < alert.methodPopUp->count(); ++i) {
      alert.methodPopUp->setCurrentIndex(i);
      // Asks for the method rather than testing the index, so reordering the pop-up does not break
      // the check.
      if (alert.chosenMethod() == removal::RemovalMethod::Clone) {
        QCOMPARE(alert.undoNote->text(),
                 QStringLiteral("Clones keep their own bytes, names and dates: there is nothing to undo."));
        continue;
      }
      QCOMPARE(alert.undoNote->text(),
               QStringLiteral("Moving to the Trash and replacing with links can be undone with Edit ▸ Undo Last "
                              "Removal; deleting permanently cannot."));
    }
  }
};

TWINSWEEP_QTEST_MAIN(UndoActionTest)
#include "undo_action.moc"
