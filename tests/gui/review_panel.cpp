// The review sheet: its texts, taking copies out, and a confirmed removal
// with the report of what stayed.
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <filesystem>

#include "platform/FileFacts.h"
#include "platform/Trash.h"
#include "platform/Extents.h"
#include "removal/ui/DeletingPanel.h"
#include "results_support.h"
#include "support/QtTestMain.h"
#include "support/TestEnv.h"

using removal::ConfirmRemovalAlert;
using removal::RemovalMethod;

namespace {

// Plays the application's part for the remover and notes its calls in order, so that a test can
// compare the whole sequence, for example endSheet, rebuildDisplayList, toolbar 5.
struct ClosingHost : removal::NullRemovalHost {
  // Becomes null by itself once the sheet is destroyed, so a late endSheet() is still noted but
  // closes nothing.
  QPointer<QWidget> sheet;
  QStringList calls;
  void endSheet() override {
    calls << "endSheet";
    if (sheet) sheet->close();
  }
  void allDuplicatesRemoved() override { calls << "allDuplicatesRemoved"; }
  void rebuildDisplayList() override { calls << "rebuildDisplayList"; }
  void setToolbarState(int s) override { calls << QString("toolbar %1").arg(s); }
};

// Fails each move with a fixed reason and leaves the file where it is, which makes a removal that
// does not succeed repeatable.
struct RefusingTrash : platform::Trash {
  platform::TrashResult moveToTrash(const std::string&) override {
    platform::TrashResult r;
    r.error = "the trash is full";
    return r;
  }
};

// Builds a group by hand instead of scanning. Needs at least one path, since the first becomes the
// original. The files should exist already, because their identity on disk is read here.
std::shared_ptr<engine::duplicates> groupOf(const std::vector<std::string>& paths, int64_t size) {
  auto g = std::make_shared<engine::duplicates>();
  for (size_t i = 0; i < paths.size(); ++i) {
    // The second argument rises by one per copy: three paths get 1000, 1001 and 1002.
    auto c = engine::duplicateFile::initWithURL(paths[i], 1000.0 + static_cast<double>(i));
    // Records which file stood at the path when the group was made. If lstat finds nothing there,
    // the field keeps its default.
    if (auto f = platform::lstatFacts(paths[i])) c->seen = engine::FileIdentity::of(*f);
    g->listAll.push_back(c);
  }
  // The size is what the caller passes, 4096 in these tests, and not the few bytes in the files.
  g->sizeFile = size;
  g->original = paths.front();
  return g;
}

}  // namespace

// Takes the review sheet from a ready selection to its end: cancelled, emptied row by row, or
// confirmed. A test picks copies with select(), opens the sheet with openPanel() and gets the
// confirmation alert from confirm(), in that order. The files are real, so the outcome is checked
// on disk as well as in the scan state and in the calls noted by the host.
class ReviewPanelTest : public QObject {
  Q_OBJECT

  struct Fixture {
    testsupport::TempDir dir;
    engine::ScanState state;
    ClosingHost host;
    std::unique_ptr<removal::Remover> remover;
    // Declared after state, host and remover and therefore destroyed before them. The window owns
    // the panel, so the panel goes while everything it was given still exists.
    QWidget window;
    QPointer<DeletingPanel> panel;
    std::vector<std::string> a, b;
    // A trash handed in must outlive the fixture, as the remover is built on it; without one the
    // remover uses its default.
    explicit Fixture(platform::Trash* trash = nullptr) {
      for (int i = 0; i < 3; ++i) {
        a.push_back(dir / ("a" + std::to_string(i) + ".txt"));
        testsupport::writeFile(a.back(), "alpha");
      }
      for (int i = 0; i < 2; ++i) {
        b.push_back(dir / ("deep/folder/with/a/long/name/b" + std::to_string(i) + ".txt"));
        testsupport::writeFile(b.back(), "beta");
      }
      // Group 0 has three copies and group 1 has two; select() addresses them by these indices.
      // groupOf() comes after the writes because it reads the files' identities.
      state.duplicateMainArray = {groupOf(a, 4096), groupOf(b, 4096)};
      remover = trash ? std::make_unique<removal::Remover>(state, host, *trash) : std::make_unique<removal::Remover>(state, host);
      window.resize(900, 700);
      window.show();
    }
    // Pairs are group and copy, so {0, 1} is the second file of the first group. It adds the
    // group's own objects to the selection and checks no index. Call it before openPanel().
    void select(std::initializer_list<std::pair<int, int>> picks) {
      for (auto [g, c] : picks) state.duplicateSelectedArray.push_back(state.duplicateMainArray[g]->listAll[c]);
    }
    DeletingPanel* openPanel() {
      panel = new DeletingPanel(state, *remover, &window);
      // Without this endSheet() would have nothing to close, and tests that expect the sheet to
      // disappear would fail.
      host.sheet = panel;
      panel->open();
      return panel;
    }
    // Presses the sheet's delete button, which brings up the alert but removes nothing until its
    // Yes button is clicked. The sheet must be open.
    ConfirmRemovalAlert* confirm() {
      panel->tDelete->click();
      return panel->alertConform;
    }
  };

 private slots:
  void alertTextsForOneAndSeveralItems() {
    Fixture f;
    f.select({{0, 1}});
    f.openPanel();
    ConfirmRemovalAlert* alert = f.confirm();
    QVERIFY(alert && alert->isVisible());
    // Six methods by index: trash, permanent erase, alias, symlink, hardlink, clone. The index
    // values used in the tests below refer to this order.
    QCOMPARE(alert->methodPopUp->count(), 6);
    QCOMPARE(alert->methodPopUp->currentText(), QString("Move to Trash"));
    QCOMPARE(alert->messageText->text(), QString("Are you sure you want move selected item to trash?"));
    QCOMPARE(alert->informativeText->property("fullText").toString(), QString("If you choose Yes, item will resides in Trash.\n"));
    // Choosing Replace with Hardlink changes both texts; Trash again restores them.
    alert->methodPopUp->setCurrentIndex(4);
    QCOMPARE(alert->messageText->text(), QString("Are you sure you want replace selected item with hardlink?"));
    QCOMPARE(alert->informativeText->text(), QString("If you choose Yes, item will replaced with original file's hard link."));
    alert->methodPopUp->setCurrentIndex(0);
    QCOMPARE(alert->messageText->text(), QString("Are you sure you want move selected item to trash?"));
    // No closes the alert alone: the sheet stays open, the selection is kept, and the host hears
    // nothing.
    alert->noButton->click();
    QVERIFY(f.panel->isVisible());
    QCOMPARE(f.state.duplicateSelectedArray.size(), size_t{1});
    QVERIFY(f.host.calls.isEmpty());
  }

  void theFivePairsForSeveralItems() {
    // One message and one informative text per removal method, in the order of removalChoices(),
    // because the loop below pairs them by position. A method added there needs an entry here, or
    // the index runs past the end.
    const std::pair<QString, QString> expected[] = {
        {"Are you sure you want move selected items to trash?", "If you choose Yes, items will resides in Trash.\n"},
        {"Are you sure you want permanent erase selected items?", "If you choose Yes, you can not recover items.\n"},
        {"Are you sure you want replace selected items with alias?",
         QString::fromUtf8("If you choose Yes, items will replaced with original file\u2019s alias.")},
        {"Are you sure you want replace selected items with symlink?",
         QString::fromUtf8("If you choose Yes, items will replaced with original file\u2019s symbolic link.")},
        {"Are you sure you want replace selected items with hardlink?",
         "If you choose Yes, items will replaced with original file's hard link."},
        {"Are you sure you want replace selected items with clone?",
         QString::fromUtf8("If you choose Yes, items will share original file\u2019s storage and keep their names, "
                           "permissions and dates.")},
    };
    int i = 0;
    for (const auto& [method, title] : removal::removalChoices()) {
      // The counts 2 and 7 differ on purpose between the two calls: anything above one gets the
      // plural wording, and the number itself does not appear in it.
      QCOMPARE(DeletingPanel::messageTextFor(method, 2), expected[i].first);
      QCOMPARE(DeletingPanel::informativeTextFor(method, 7), expected[i].second);
      ++i;
    }
  }

  void cloneIsDisabledWhereNoCopyCanShareStorage() {
    Fixture f;
    // On a disk that can share extents the clone choice would be enabled, so the case tested here
    // cannot arise.
    if (platform::mayShareExtents(f.dir.path())) QSKIP("the temporary folder is on a copy-on-write disk");
    f.select({{0, 1}});
    f.openPanel();
    ConfirmRemovalAlert* alert = f.confirm();
    // Looks the row up by the method stored with it rather than by a fixed index.
    const int clone = alert->methodPopUp->findData(static_cast<int>(removal::RemovalMethod::Clone));
    QCOMPARE(alert->methodPopUp->itemText(clone), QString("Replace with Clone"));
    // A QComboBox has no per-row enabled state of its own; it lives in the items of its standard
    // model.
    auto* items = qobject_cast<QStandardItemModel*>(alert->methodPopUp->model());
    QVERIFY(items && !items->item(clone)->isEnabled());
    // The disabled row must say why it cannot be chosen.
    QVERIFY(!alert->methodPopUp->itemData(clone, Qt::ToolTipRole).toString().isEmpty());
    // The other methods stay offered.
    QVERIFY(items->item(clone - 1)->isEnabled());
    alert->noButton->click();
  }

  void warnsWhenAGroupWouldKeepNoCopy() {
    Fixture f;
    // Both copies of group 1 are selected but just one of the three in group 0, so exactly one
    // group would be left with nothing.
    f.select({{1, 0}, {1, 1}, {0, 2}});
    f.openPanel();
    resultstest::saveShot(f.panel, "review-sheet");
    ConfirmRemovalAlert* alert = f.confirm();
    resultstest::saveShot(alert, "review-confirm");
    QVERIFY(alert->lastCopyWarning->isVisible());
    QCOMPARE(alert->lastCopyWarning->text(), QString("1 group would keep no copy on disk: every copy of it is selected."));
    QCOMPARE(DeletingPanel::lastCopyTextFor(RemovalMethod::PermanentDelete, 3),
             QString("3 groups would keep no copy on disk: all their copies are selected."));
    // With no group at risk the text is empty.
    QVERIFY(DeletingPanel::lastCopyTextFor(RemovalMethod::MoveToTrash, 0).isEmpty());
    alert->methodPopUp->setCurrentIndex(1);
    QVERIFY(alert->lastCopyWarning->isVisible());
    // Index 3 replaces the copies with symlinks, and for that method the warning is hidden, unlike
    // for the permanent erase at index 1.
    alert->methodPopUp->setCurrentIndex(3);
    QVERIFY(!alert->lastCopyWarning->isVisible());
    // The texts above it stay as they are.
    QCOMPARE(alert->messageText->text(), QString("Are you sure you want replace selected items with symlink?"));
    alert->noButton->click();
  }

  void takingOutRowsAndTheLastClosesTheSheet() {
    Fixture f;
    f.select({{0, 1}, {1, 0}});
    DeletingPanel* panel = f.openPanel();
    QListView* list = panel->tableDeletefileList;
    QCOMPARE(list->model()->rowCount(), 2);
    // Rows follow the order of selection, so the copy from group 1 comes second.
    QCOMPARE(list->model()->index(1, 0).data().toString(), QString::fromStdString(f.b[0]));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, panel->removeButtonRect(0).center());
    QCOMPARE(f.state.duplicateSelectedArray.size(), size_t{1});
    QCOMPARE(f.state.duplicateSelectedArray[0].get(), f.state.duplicateMainArray[1]->listAll[0].get());
    QVERIFY(panel->isVisible());
    // Row 0 again: after the first removal the remaining copy has moved up to it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, panel->removeButtonRect(0).center());
    QVERIFY(f.state.duplicateSelectedArray.empty());
    QVERIFY(!panel->isVisible());
    // The sheet ends first, then the list is rebuilt, and the toolbar goes to 5 because no
    // selection is left.
    QCOMPARE(f.host.calls, QStringList({"endSheet", "rebuildDisplayList", "toolbar 5"}));
    // Nothing left the disk.
    for (const auto& p : f.a) QVERIFY(std::filesystem::exists(p));
  }

  void cancelKeepsTheSelection() {
    Fixture f;
    f.select({{0, 1}, {1, 0}});
    DeletingPanel* panel = f.openPanel();
    QTest::keyClick(panel, Qt::Key_Escape);
    QVERIFY(!panel->isVisible());
    QCOMPARE(f.state.duplicateSelectedArray.size(), size_t{2});
    // Same sequence as for an emptied sheet, but with toolbar state 6, since two copies are still
    // selected.
    QCOMPARE(f.host.calls, QStringList({"endSheet", "rebuildDisplayList", "toolbar 6"}));
  }

  void yesMovesToTheTrash() {
    Fixture f;
    f.select({{0, 2}});
    f.openPanel();
    // The spy is attached before Yes is clicked, so the signal cannot be missed.
    QSignalSpy finished(f.panel.data(), &DeletingPanel::removalFinished);
    f.confirm()->yesButton->click();
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY(!std::filesystem::exists(f.a[2]));
    // The freedesktop layout keeps trashed files under Trash/files in the data folder. The path
    // depends on XDG_DATA_HOME being set for the test run.
    const std::string trashed = std::string(qgetenv("XDG_DATA_HOME").constData()) + "/Trash/files/a2.txt";
    QVERIFY(std::filesystem::exists(trashed));
    QCOMPARE(f.state.duplicateMainArray.back()->listAll.size(), size_t{2});
    QVERIFY(f.state.duplicateSelectedArray.empty());
    QVERIFY(!f.panel->isVisible());
    // A report exists only when some copy stayed; here the sheet closes without one.
    QVERIFY(!f.panel->report);
  }

  void copiesThatStayedAreReported() {
    // Declared before the fixture so that it is still alive when the fixture's remover is
    // destroyed.
    RefusingTrash trash;
    Fixture f(&trash);
    f.select({{0, 1}});
    f.openPanel();
    f.confirm()->yesButton->click();
    // The report appears once the removal has run, some time after the click.
    QTRY_VERIFY(f.panel->report);
    QVERIFY(std::filesystem::exists(f.a[1]));
    QVERIFY(f.panel->report->isVisible());
    QCOMPARE(f.panel->report->list->model()->rowCount(), 1);
    const QString row = f.panel->report->list->model()->index(0, 0).data().toString();
    // A report row opens with the path and also carries the reason given by the trash.
    QVERIFY2(row.startsWith(QString::fromStdString(f.a[1])), qPrintable(row));
    QVERIFY2(row.contains("trash is full"), qPrintable(row));
    // The copy stays listed in its group.
    QCOMPARE(f.state.duplicateMainArray[0]->listAll.size(), size_t{3});
    // Closes the report before the fixture is torn down.
    f.panel->report->accept();
  }
};

TWINSWEEP_QTEST_MAIN(ReviewPanelTest)
#include "review_panel.moc"
