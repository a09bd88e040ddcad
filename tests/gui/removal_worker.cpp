// A confirmed removal runs off the GUI thread behind its progress sheet: the
// window keeps working, Cancel stops between copies, quitting waits for the
// copy in hand, and the lists lose only what left the disk.
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/FileFacts.h"
#include "platform/Trash.h"
#include "platform/ui/FileIcons.h"
#include "removal/ui/DeletingPanel.h"
#include "removal/ui/RemovalProgressSheet.h"
#include "support/QtTestMain.h"
#include "support/TestEnv.h"

using removal::RemovalMethod;
namespace fs = std::filesystem;

namespace {

struct Host : removal::NullRemovalHost {
  QPointer<QWidget> sheet;
  int closings = 0;
  void endSheet() override {
    ++closings;
    if (sheet) sheet->close();
  }
};

// Moves items into a folder of its own; the first call waits until the test
// opens the gate, so the worker is held inside a copy for as long as needed.
struct GateTrash : platform::Trash {
  std::string into;
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  std::atomic<int> calls{0};
  void release() {
    std::lock_guard lock(m);
    open = true;
    cv.notify_all();
  }
  platform::TrashResult moveToTrash(const std::string& path) override {
    if (calls.fetch_add(1) == 0) {
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return open; });
    }
    platform::TrashResult r;
    r.trashedPath = into + "/" + std::to_string(calls.load());
    r.ok = ::rename(path.c_str(), r.trashedPath.c_str()) == 0;
    if (!r.ok) r.error = "cannot move";
    return r;
  }
};

constexpr int kGroups = 300;

struct Fixture {
  testsupport::TempDir dir;
  engine::ScanState state;
  Host host;
  GateTrash trash;
  std::unique_ptr<removal::Remover> remover;
  QWidget window;
  QPointer<DeletingPanel> panel;
  std::vector<std::string> kept, selected;
  Fixture() {
    trash.into = dir / "trash";
    fs::create_directories(trash.into);
    for (int i = 0; i < kGroups; ++i) {
      auto g = std::make_shared<engine::duplicates>();
      for (const char* side : {"keep", "copy"}) {
        const std::string p = dir / (std::string(side) + "/" + std::to_string(i) + ".dat");
        testsupport::writeFile(p, "content " + std::to_string(i));
        auto c = engine::duplicateFile::initWithURL(p, 1000.0 + (side[0] == 'c'));
        c->seen = engine::FileIdentity::of(*platform::lstatFacts(p));
        g->listAll.push_back(c);
      }
      g->sizeFile = 4096;
      g->original = g->listAll[0]->urlFile;
      kept.push_back(g->listAll[0]->urlFile);
      selected.push_back(g->listAll[1]->urlFile);
      state.duplicateSelectedArray.push_back(g->listAll[1]);
      state.duplicateMainArray.push_back(g);
    }
    state.counters.totalDuplicateCount = 2 * kGroups;
    remover = std::make_unique<removal::Remover>(state, host, trash);
    window.resize(900, 700);
    window.show();
    panel = new DeletingPanel(state, *remover, &window);
    host.sheet = panel;
    panel->open();
  }
  // Confirms Move to Trash and waits until the worker is held in the first copy.
  removal::RemovalProgressSheet* startHeld() {
    panel->tDelete->click();
    auto* alert = panel->alertConform.data();
    if (!alert) return nullptr;
    alert->yesButton->click();
    if (!QTest::qWaitFor([&] { return trash.calls.load() == 1; })) return nullptr;
    return panel->progressSheet;
  }
};

}  // namespace

class RemovalWorkerTest : public QObject {
  Q_OBJECT

 private slots:
  void cancelStopsBetweenCopiesWhileTheWindowStaysLive() {
    Fixture f;
    QSignalSpy finished(f.panel.data(), &DeletingPanel::removalFinished);
    removal::RemovalProgressSheet* sheet = f.startHeld();
    QVERIFY(sheet);
    QVERIFY(sheet->isVisible());
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    QVERIFY(f.panel->isRemoving());

    // The worker is stuck inside a copy, yet the GUI thread serves events.
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    QTRY_VERIFY(ticked);
    QTRY_COMPARE(sheet->currentPath(), platform::ui::displayPath(f.selected[0]));
    QVERIFY(sheet->countText->text().startsWith(QString("0 of %1 copies").arg(kGroups)));
    // Escape on the running review window does not close it.
    QTest::keyClick(f.panel.data(), Qt::Key_Escape);
    QVERIFY(f.panel->isVisible());
    QCOMPARE(f.host.closings, 0);

    QTest::mouseClick(sheet->cancelButton, Qt::LeftButton);
    f.trash.release();
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY(!f.panel->isRemoving());
    QVERIFY(!f.panel->isVisible());
    QTRY_VERIFY(!f.panel->progressSheet);

    // Only the copy in hand left; every other one is on disk and reported.
    QVERIFY(!fs::exists(f.selected[0]));
    for (int i = 1; i < kGroups; ++i) QVERIFY(fs::exists(f.selected[static_cast<size_t>(i)]));
    for (const auto& k : f.kept) QVERIFY(fs::exists(k));
    const auto& outcomes = f.remover->outcomes();
    QCOMPARE(outcomes.size(), size_t(kGroups));
    QVERIFY(outcomes[0].removed());
    for (size_t i = 1; i < outcomes.size(); ++i) {
      QVERIFY(!outcomes[i].removed());
      QCOMPARE(outcomes[i].reason, std::string(removal::kCancelled));
    }
    QVERIFY(f.panel->report);
    QCOMPARE(f.panel->report->list->model()->rowCount(), kGroups - 1);

    // The lists lost the one group whose copy left, nothing else.
    QCOMPARE(f.state.duplicateMainArray.size(), size_t(kGroups - 1));
    for (const auto& g : f.state.duplicateMainArray) QCOMPARE(g->listAll.size(), size_t{2});
    QCOMPARE(f.state.counters.totalDuplicateCount.load(), uint64_t(2 * (kGroups - 1)));
    QVERIFY(f.state.duplicateSelectedArray.empty());
    f.panel->report->accept();
  }

  void aRunToItsEndShowsEveryCopyDone() {
    Fixture f;
    f.trash.release();
    QSignalSpy finished(f.panel.data(), &DeletingPanel::removalFinished);
    f.panel->tDelete->click();
    f.panel->alertConform->yesButton->click();
    QPointer<removal::RemovalProgressSheet> sheet = f.panel->progressSheet;
    QVERIFY(sheet);
    QTRY_COMPARE(finished.count(), 1);
    for (const auto& p : f.selected) QVERIFY(!fs::exists(p));
    for (const auto& k : f.kept) QVERIFY(fs::exists(k));
    QVERIFY(f.state.duplicateMainArray.empty());
    QVERIFY(!f.panel->report);
  }

  void quittingWaitsForTheCopyInHandAndLeavesTheLists() {
    auto f = std::make_unique<Fixture>();
    QVERIFY(f->startHeld());
    // The gate opens from another thread while the GUI thread waits in the stop.
    std::atomic<bool> stopping{false};
    std::thread opener([&] {
      while (!stopping.load()) std::this_thread::yield();
      f->trash.release();
    });
    stopping = true;
    delete f->panel.data();  // what closing the window does to the review sheet
    opener.join();
    QVERIFY(!f->panel);
    // Nothing lost: every copy is on disk or in the trash folder, and the
    // lists were not touched.
    size_t gone = 0;
    for (const auto& p : f->selected) gone += !fs::exists(p);
    size_t trashed = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(f->trash.into)) ++trashed;
    QCOMPARE(trashed, gone);
    QVERIFY(gone >= 1);
    for (const auto& k : f->kept) QVERIFY(fs::exists(k));
    QCOMPARE(f->state.duplicateMainArray.size(), size_t(kGroups));
    QCOMPARE(f->state.duplicateSelectedArray.size(), size_t(kGroups));
    QCOMPARE(f->host.closings, 0);
  }
};

TWINSWEEP_QTEST_MAIN(RemovalWorkerTest)
#include "removal_worker.moc"
