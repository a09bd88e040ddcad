// The results screen over a small real tree: badges, the empty state, copy
// rows, check boxes and reveal.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>

#include "engine/Records.h"
#include "platform/Paths.h"
#include "platform/ui/FileActions.h"
#include "platform/ui/FileIcons.h"
#include "platform/ui/PreviewView.h"
#include "results_support.h"
#include "review/ui/ResultCells.h"
#include "review/ui/resultView.h"
#include "support/QtTestMain.h"
#include "support/TestEnv.h"

using review::duplicateListRow;
using review::resultView;

// Drives the results screen over three groups placed straight into the scan state, so no scan runs
// here. Clicks, typed text and menu actions go in through the real widgets. The result list acts
// on them and answers through the relay, which passes its calls on to the screen and keeps the
// toolbar states. Tests then compare three things: the shared state, the list's own fields and
// what the widgets show. Changes that arrive on a timer are awaited with the QTRY macros, the rest
// are checked at once.
class ResultsScreenTest : public QObject {
  Q_OBJECT

  struct Fixture : resultstest::ScreenFixture {
    // Photos: 3 copies of 2,000 bytes; texts: 2 copies; a folder group.
    Fixture() {
      // Files are written before show(), because show() builds the screen and fills its list from
      // state. The totals that later tests expect come from here: 3 x 2000 = 6000 bytes for the
      // photos, 2 x 10 for the texts and 2 x 4096 = 8192 for the folders.
      std::vector<std::string> photos, texts;
      for (int i = 0; i < 3; ++i) {
        photos.push_back(dir / ("photos/p" + std::to_string(i) + ".jpg"));
        testsupport::writeFile(photos.back(), std::string(2000, 'p'));
      }
      for (int i = 0; i < 2; ++i) {
        texts.push_back(dir / ("notes/n" + std::to_string(i) + ".txt"));
        testsupport::writeFile(texts.back(), "same text\n");
      }
      testsupport::writeFile(dir / "f1/a.txt", "a");
      testsupport::writeFile(dir / "f2/a.txt", "a");
      state.duplicateMainArray = {engine::duplicates::initWithURL(photos, 2000),
                                  engine::duplicates::initWithURL(texts, 10),
                                  engine::duplicates::initWithURL({dir / "f1", dir / "f2"}, 4096)};
      show();
    }
    // Finds a row by kind, so that tests do not depend on the order in which the list sorts the
    // groups. Gives -1 when no displayed group has that kind; a caller has to rule that out before
    // using the result as an index.
    int rowOfKind(int64_t kind) {
      for (size_t i = 0; i < state.duplicateDisplayArray.size(); ++i)
        if (state.duplicateDisplayArray[i]->type == kind) return static_cast<int>(i);
      return -1;
    }
    // The click goes to the viewport because item views take their mouse input there, and the
    // row's rectangle is used in the viewport's coordinates.
    void clickGroup(int row) {
      QTest::mouseClick(view->duplicateListMain->viewport(), Qt::LeftButton, {}, view->groupRowRect(row).center());
    }
  };

 private slots:
  // Width depends on the number of digits, not on the values. With a selection it is (digits of
  // selected + digits of all) x 6 + 24: 3 of 12 gives (1 + 2) x 6 + 24 = 42, and 100 of 120 gives
  // (3 + 3) x 6 + 24 = 60. With nothing selected one digit gives 20 and two give 27.
  void badgeWidths_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("all");
    QTest::addColumn<int>("width");
    QTest::newRow("12 copies, none selected") << 0 << 12 << 27;
    QTest::newRow("12 copies, 3 selected") << 3 << 12 << 42;
    QTest::newRow("2 copies, none selected") << 0 << 2 << 20;
    QTest::newRow("120 copies, 100 selected") << 100 << 120 << 60;
  }
  void badgeWidths() {
    QFETCH(int, selected);
    QFETCH(int, all);
    QFETCH(int, width);
    QCOMPARE(duplicateListRow::badgeWidth(selected, all), width);
  }

  void groupCellFollowsTheSelection() {
    Fixture f;
    const int photos = f.rowOfKind(engine::kKindPhoto);
    QVERIFY(photos >= 0);
    // Makes the photo group current first; the copy list and the group check box used below work
    // on the current group.
    f.clickGroup(photos);
    QCOMPARE(f.list.selectedMain, static_cast<int64_t>(photos));
    duplicateListRow* cell = f.view->groupCellFor(photos);
    QCOMPARE(cell->nameOriginal->text(), QString("p0.jpg"));
    // The total of the group, 3 x 2000 = 6000 bytes, not the size of one copy.
    QCOMPARE(cell->sizeOriginal->text(), QString("6 KB"));
    QCOMPARE(cell->widthSelected, 20);
    QVERIFY(cell->isCurrent());
    // One copy ticked: the badge shows 1 of 3, the group box goes mixed.
    QTest::mouseClick(f.view->sameList->viewport(), Qt::LeftButton, {}, f.view->copyCheckBoxRect(1).center());
    QCOMPARE(f.state.duplicateSelectedArray.size(), size_t{1});
    // Compares addresses: the selection holds the very object that sits in the group, not an equal
    // copy of it.
    QCOMPARE(f.state.duplicateSelectedArray[0].get(), f.state.duplicateDisplayArray[photos]->listAll[1].get());
    // The cell is asked for again after the tick instead of reusing the pointer from before it.
    cell = f.view->groupCellFor(photos);
    QCOMPARE(cell->selectedFiles.value("selected").toInt(), 1);
    // One digit for the 1 selected and one for the 3 copies: (1 + 1) x 6 + 24 = 36, up from 20
    // with nothing selected.
    QCOMPARE(cell->widthSelected, (1 + 1) * 6 + 24);
    QCOMPARE(f.view->checkBoxAllDuplicates->checkState(), Qt::PartiallyChecked);
    // Toolbar state 6 goes with a selection that is not empty; state 5, checked further down, with
    // an empty one.
    QCOMPARE(f.relay.toolbarStates.back(), 6);
    // The group box then selects every copy, and a second click none.
    f.view->checkBoxAllDuplicates->click();
    // A click on the mixed box completes the selection instead of clearing it, so the copy already
    // ticked is counted once among the three.
    QCOMPARE(f.state.duplicateSelectedArray.size(), size_t{3});
    QCOMPARE(f.view->checkBoxAllDuplicates->checkState(), Qt::Checked);
    f.view->checkBoxAllDuplicates->click();
    QVERIFY(f.state.duplicateSelectedArray.empty());
    QCOMPARE(f.view->checkBoxAllDuplicates->checkState(), Qt::Unchecked);
    QCOMPARE(f.relay.toolbarStates.back(), 5);
    // Other rows are not the current one.
    QVERIFY(!f.view->groupCellFor(photos == 0 ? 1 : 0)->isCurrent());
  }

  void sizeMatchedGroupsAreMarked() {
    Fixture f;
    auto& shown = f.state.duplicateDisplayArray;
    QVERIFY(shown.size() >= 2);
    // The marks are set on the displayed groups themselves, before their cells are asked for, so
    // that the two rows differ in nothing but how they were matched.
    shown[0]->matchedBy = engine::MatchedBy::Size;
    shown[1]->matchedBy = engine::MatchedBy::Content;
    duplicateListRow* marked = f.view->groupCellFor(0);
    // isVisibleTo asks whether the mark would show if its cell did, so the answer does not depend
    // on the cell being on screen.
    QVERIFY(marked->sizeMatch->isVisibleTo(marked));
    QVERIFY(marked->sizeMatch->toolTip().contains("compared before anything is removed"));
    duplicateListRow* plain = f.view->groupCellFor(1);
    QVERIFY(!plain->sizeMatch->isVisibleTo(plain));
  }

  void badgeColoursMarkTheCurrentRow() {
    Fixture f;
    const int photos = f.rowOfKind(engine::kKindPhoto);
    f.clickGroup(photos);
    // Keeps one copy of the current group and selects the others, here 2 of the 3 photos.
    f.list.keepSegmentAction(1);
    // Renders the badge into an image and reads one pixel at half its height, so the colours are
    // checked as painted.
    auto badgePixel = [&](int row, int x) {
      duplicateListRow* cell = f.view->groupCellFor(row);
      const QImage img = cell->selectedView->grab().toImage();
      return img.pixelColor(x, img.height() / 2);
    };
    // Current row, 2 of 3 selected: red at the left, white to the right.
    QCOMPARE(badgePixel(photos, 3), review::selectedCountView::kRed);
    duplicateListRow* cell = f.view->groupCellFor(photos);
    // The badge for 2 of 3 is 36 wide, so this samples x = 32, close to the right end.
    QCOMPARE(badgePixel(photos, cell->widthSelected - 4), QColor(Qt::white));
    // Some row other than the photo row, wherever sorting has put that one.
    const int other = photos == 0 ? 1 : 0;
    QCOMPARE(badgePixel(other, 3), review::selectedCountView::kGrey);
  }

  void copyRowShowsDetailsAndPreview() {
    Fixture f;
    const int photos = f.rowOfKind(engine::kKindPhoto);
    f.clickGroup(photos);
    const auto& group = *f.state.duplicateDisplayArray[photos];
    // Index 2 is the third copy; the details, the file name and the preview below must all follow
    // it and not the first one.
    QTest::mouseClick(f.view->sameList->viewport(), Qt::LeftButton, {},
                      f.view->sameList->visualRect(f.view->sameList->model()->index(2, 0)).center());
    QCOMPARE(f.list.rowSubSave, int64_t{2});
    // The summary describes the whole group and stays at 3 items although a single copy was
    // clicked.
    QCOMPARE(f.view->detailsAll->text(), QString("3 items, 6 KB"));
    QCOMPARE(f.view->selectedFileName->text(), QString::fromStdString(platform::lastPathComponent(group.listAll[2]->urlFile)));
    QVERIFY(!f.view->selectedFileImage->pixmap().isNull());
    QCOMPARE(f.view->quicklookview->path(), group.listAll[2]->urlFile);
    // The preview loads in the background. Waiting until it has left the loading mode also keeps a
    // half-filled pane out of the picture taken next.
    QTRY_VERIFY(f.view->quicklookview->mode() != platform::ui::PreviewView::Mode::Loading);
    resultstest::saveShot(f.view.get(), "draft-results");
  }

  void revealShowsExactlyThatCopy() {
    Fixture f;
    std::vector<std::string> revealed;
    // The first hook receives the path to reveal, so no file manager is opened; the other two are
    // left empty.
    platform::ui::setFileActionHooks({[&](const std::string& p) { revealed.push_back(p); }, {}, {}});
    QTest::mouseClick(f.view->sameList->viewport(), Qt::LeftButton, {}, f.view->copyRevealRect(1).center());
    // Hooks are cleared before the comparison: a failing QCOMPARE returns at once, and the hook
    // would then still refer to the local vector.
    platform::ui::setFileActionHooks({});
    QCOMPARE(revealed, std::vector<std::string>{f.list.currentGroup()->listAll[1]->urlFile});
    // Reveal sits in the same row as the check box, and a click on it must not tick the copy.
    QVERIFY(f.state.duplicateSelectedArray.empty());
  }

  void namesThatAreNotUtf8ShowAndRevealByTheirBytes() {
    testsupport::TempDir dir;
    // Neither name is valid UTF-8: 0xe9 opens a multi-byte sequence that the dot does not
    // continue, and 0xff occurs nowhere in UTF-8. A path that passes through a QString on its way
    // would lose these bytes.
    const std::vector<std::string> paths{dir / "caf\xe9.txt", dir / "copy \xff.txt"};
    for (const auto& p : paths) testsupport::writeFile(p, "same bytes");
    engine::ScanState state;
    resultstest::Relay relay;
    resultstest::TimerScheduler scheduler;
    // The list is built over state, relay and scheduler, and the view over the list. Declared in
    // this order, they are destroyed in reverse, so nothing outlives what it was built on.
    review::ResultList list{state, relay, scheduler};
    resultView view(list);
    relay.screen = &view;
    view.resize(1000, 600);
    view.show();
    state.duplicateMainArray = {engine::duplicates::initWithURL(paths, 10)};
    list.getDiplayListAndReloadMainList();
    // For display the undecodable byte becomes U+FFFD, while the path checked below keeps it.
    QVERIFY(view.groupCellFor(0)->nameOriginal->text().contains(QChar(0xfffd)));
    std::vector<std::string> revealed;
    platform::ui::setFileActionHooks({[&](const std::string& p) { revealed.push_back(p); }, {}, {}});
    view.revealFileInFinder(1);
    platform::ui::setFileActionHooks({});
    QCOMPARE(revealed, std::vector<std::string>{list.currentGroup()->listAll[1]->urlFile});
    // The file URL handed to the file manager keeps the bytes.
    const QUrl url = platform::ui::fileUrl(paths[0]);
    // %E9 is the raw byte. Had the name been taken for Latin-1 and written as UTF-8, the URL would
    // hold %C3%A9 instead.
    QVERIFY2(url.toEncoded().endsWith("caf%E9.txt"), url.toEncoded().constData());
  }

  void kindWithoutGroupsShowsTheEmptyState() {
    Fixture f;
    f.list.keepSegmentAction(1);
    QVERIFY(f.view->DisplayView->isVisible());
    // Filter buttons are told apart by their tag property, which holds the kind. The cast on the
    // last return gives both returns the same type, which the lambda needs to deduce its own.
    auto* media = [&] {
      for (auto* b : f.view->filterBox->findChildren<QToolButton*>())
        if (b->property("tag").toLongLong() == engine::kKindMedia) return b;
      return static_cast<QToolButton*>(nullptr);
    }();
    // The fixture has no media group, so this filter leaves nothing to display.
    media->click();
    QVERIFY(media->isChecked());
    QVERIFY(!f.view->DisplayView->isVisible());
    QVERIFY(f.view->notfoundText->isVisible());
    // Details of the group shown before must go as well, or they would describe something no
    // longer listed.
    QVERIFY(f.view->detailsAll->text().isEmpty());
    QVERIFY(f.view->selectedFileName->text().isEmpty());
    QVERIFY(f.view->selectedFileImage->pixmap().isNull());
    QVERIFY(!f.view->autoSelectBTN->isEnabled());
    QCOMPARE(f.view->sameList->model()->rowCount(), 0);
    // The hidden group keeps its selection.
    QCOMPARE(f.state.duplicateSelectedArray.size(), size_t{1});
    // Clicking the active filter again keeps it on.
    media->click();
    QVERIFY(media->isChecked());
  }

  void searchAndSortRebuildTheList() {
    Fixture f;
    // Typed in capitals and found in the folder name: the files are called n0.txt and n1.txt, so
    // the search ignores case and looks at the whole path.
    QTest::keyClicks(f.view->searchfieldDuplicate, "NOTES");
    // The rebuild follows the typing after a delay, hence the polling here and after the field is
    // cleared.
    QTRY_COMPARE(f.state.duplicateDisplayArray.size(), size_t{1});
    QCOMPARE(f.view->groupCellFor(0)->nameOriginal->text(), QString("n0.txt"));
    f.view->searchfieldDuplicate->clear();
    QTRY_COMPARE(f.state.duplicateDisplayArray.size(), size_t{3});
    // Sort by total size, descending: the folder group's 8 KB leads.
    for (QAction* a : f.view->sortMenu->actions())
      if (a->data().toLongLong() == review::kSortTotalSize) a->trigger();
    QTRY_COMPARE(f.view->sortingButton->text(), QString("Total Size"));
    for (QAction* a : f.view->sortMenu->actions())
      if (a->data().toLongLong() == review::kDescending) a->trigger();
    // Folders total 2 x 4096 = 8192 bytes, against 6000 for the photos and 20 for the texts.
    QTRY_COMPARE(f.state.duplicateDisplayArray.front()->type, std::optional<int64_t>(engine::kKindFolder));
    // The menu's own check mark has to follow the order as well; the lambda is evaluated again on
    // each try.
    QTRY_VERIFY([&] {
      for (QAction* a : f.view->sortMenu->actions())
        if (a->data().toLongLong() == review::kDescending) return a->isChecked();
      return false;
    }());
  }

  void returnInTheSearchFieldAlwaysRebuilds() {
    Fixture f;
    // Absolute paths contain a slash, so this search is applied and yet keeps all three groups.
    // That leaves a row 2 to click.
    QTest::keyClicks(f.view->searchfieldDuplicate, "/");
    QTRY_COMPARE(f.list.searchText, std::string("/"));
    f.clickGroup(2);
    QCOMPARE(f.list.selectedMain, int64_t{2});
    // The text is the one already applied: Return still goes back to row 0.
    QTest::keyClick(f.view->searchfieldDuplicate, Qt::Key_Return);
    // Checked without waiting: Return rebuilds the list within the key press, unlike typing.
    QCOMPARE(f.list.selectedMain, int64_t{0});
    QCOMPARE(f.view->duplicateListMain->currentIndex().row(), 0);
  }

  void splitsKeepTheirPanesAboveTheMinimums() {
    Fixture f;
    auto* split = f.view->DisplayView;
    // The second pane of the outer splitter is itself a splitter.
    auto* stacked = qobject_cast<QSplitter*>(split->widget(1));
    QVERIFY(stacked);
    // Sizes far out of proportion push one pane towards nothing, so what remains is its minimum:
    // 550 for the right one here, 250 for the left one below.
    split->setSizes({5000, 1});
    QVERIFY(split->sizes()[1] >= 550);
    split->setSizes({1, 5000});
    QVERIFY(split->sizes()[0] >= 250);
    // The stacked splitter first gets at least 600 of height, enough for two parts of 200 with
    // room left to push either way.
    f.view->resize(1100, 900);
    QTRY_VERIFY(stacked->height() >= 600);
    for (const QList<int>& wanted : {QList<int>{5000, 1}, QList<int>{1, 5000}}) {
      stacked->setSizes(wanted);
      QVERIFY2(stacked->sizes()[0] >= 200 && stacked->sizes()[1] >= 200, "a part of the stacked split fell below 200");
    }
  }
};

TWINSWEEP_QTEST_MAIN(ResultsScreenTest)
#include "results_screen.moc"
