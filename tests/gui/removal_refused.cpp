// A confirmed removal while another one runs: the sheet says so, stays open
// and nothing on disk or in the lists changes.
#include <QMessageBox>
#include <QPushButton>
#include <filesystem>

#include "platform/FileFacts.h"
#include "removal/ui/DeletingPanel.h"
#include "support/LockHolder.h"
#include "support/QtTestMain.h"
#include "support/TestEnv.h"

namespace {
// Records only the request to end the sheet, so an empty list at the end means the panel never
// made it.
struct Host : removal::NullRemovalHost {
  QStringList calls;
  void endSheet() override { calls << "endSheet"; }
};
}  // namespace

class RemovalRefusedTest : public QObject {
  Q_OBJECT

 private slots:
  // The selection is valid and the files are unchanged, which leaves the held lock as the reason
  // for the refusal.
  void anotherRemovalRunningIsShownAndTheSheetStays() {
    testsupport::TempDir dir;
    engine::ScanState state;
    auto g = std::make_shared<engine::duplicates>();
    for (const char* name : {"a.txt", "b.txt"}) {
      testsupport::writeFile(dir / name, "same");
      auto c = engine::duplicateFile::initWithURL(dir / name, 1000.0);
      // Records each file's identity as it is on disk now, so the copy does not count as changed
      // when the removal is confirmed.
      c->seen = engine::FileIdentity::of(*platform::lstatFacts(dir / name));
      g->listAll.push_back(c);
    }
    g->original = g->listAll.front()->urlFile;
    g->matchedBy = engine::MatchedBy::Content;
    state.duplicateMainArray = {g};
    state.duplicateSelectedArray = {g->listAll.back()};
    Host host;
    removal::Remover remover(state, host);
    QWidget window;
    window.resize(900, 700);
    window.show();
    // The window owns the panel and is declared after state and remover, so the panel is destroyed
    // while both still exist.
    auto* panel = new DeletingPanel(state, remover, &window);
    panel->open();

    // Held before the click, so the confirmed removal finds another one running.
    testsupport::RemovalLockHolder holder;
    QVERIFY(holder.holds());
    panel->tDelete->click();
    panel->alertConform->yesButton->click();
    QMessageBox* box = nullptr;
    QTRY_VERIFY((box = panel->findChild<QMessageBox*>("removalRefused")) != nullptr);
    holder.release();

    QCOMPARE(box->text(), QString("Another removal is running. Try again when it has finished."));
    QVERIFY(panel->isVisible());
    QVERIFY(std::filesystem::exists(dir / "b.txt"));
    // The selection is kept, so the same removal can be tried again.
    QCOMPARE(state.duplicateSelectedArray.size(), size_t{1});
    QVERIFY(host.calls.isEmpty());
    box->accept();
  }
};

TWINSWEEP_QTEST_MAIN(RemovalRefusedTest)
#include "removal_refused.moc"
