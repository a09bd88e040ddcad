// The main road through the real application: scan a temporary tree, open
// the results, filter, search, sort, keep the newest copies, review them,
// move them to the (temporary) trash, and finish with the start screen.
#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <filesystem>

#include "app/AppDelegate.h"
#include "app/mainView.h"
#include "platform/ui/PreviewView.h"
#include "removal/ui/DeletingPanel.h"
#include "results_support.h"
#include "review/ui/ResultCells.h"
#include "review/ui/resultView.h"
#include "support/QtTestMain.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

// The results window wants a screen larger than the offscreen default.
const bool kLargeScreen = testsupport::useLargeOffscreenScreen();

// A small landscape, so the photo group has something to preview.
QByteArray photoBytes() {
  QImage img(960, 640, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient sky(0, 0, 0, 640);
  sky.setColorAt(0, QColor(72, 132, 214));
  sky.setColorAt(1, QColor(250, 196, 140));
  p.fillRect(img.rect(), sky);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(255, 236, 170));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(690, 250), 70, 70);
  p.setBrush(QColor(62, 110, 84));
  p.drawEllipse(QRectF(-200, 420, 800, 500));
  p.setBrush(QColor(44, 86, 66));
  p.drawEllipse(QRectF(350, 460, 900, 500));
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "JPEG", 88);
  return bytes;
}

// Files written one after another get increasing birth times.
void write(const std::string& path, const QByteArray& bytes) {
  testsupport::writeFileInOrder(path, bytes.toStdString());
}

std::string trashed(const std::string& name) { return std::string(qgetenv("XDG_DATA_HOME").constData()) + "/Trash/files/" + name; }

QToolButton* kindButton(review::resultView* v, int64_t tag) {
  for (auto* b : v->filterBox->findChildren<QToolButton*>())
    if (b->property("tag").toLongLong() == tag) return b;
  return nullptr;
}

QAction* menuItem(QMenu* menu, const QString& title) {
  for (QAction* a : menu->actions())
    if (a->text() == title) return a;
  return nullptr;
}

int rowOfKind(const engine::ScanState& s, int64_t kind) {
  for (size_t i = 0; i < s.duplicateDisplayArray.size(); ++i)
    if (s.duplicateDisplayArray[i]->type == kind) return static_cast<int>(i);
  return -1;
}

}  // namespace

class ResultsMainRoadTest : public QObject {
  Q_OBJECT

 private slots:
  void mainRoad() {
    testsupport::TempDir tree;
    const QByteArray photo = photoBytes();
    write(tree / "Pictures/lake.jpg", photo);
    write(tree / "Backup/lake copy.jpg", photo);
    const QByteArray report(3000, 'r');
    write(tree / "docs/report.txt", report);
    write(tree / "docs-old/report.txt", report);
    write(tree / "Archive/report.txt", report);
    // Something of its own in each folder, so only the albums match as folders.
    for (const char* folder : {"Pictures", "Backup", "docs", "docs-old", "Archive"})
      write(tree / (std::string(folder) + "/notes-" + folder + ".md"), QByteArray(folder) + " only");
    for (const char* album : {"AlbumA", "AlbumB"}) {
      write(tree / (std::string(album) + "/one.dat"), QByteArray(2500, '1'));
      write(tree / (std::string(album) + "/two.dat"), QByteArray(2600, '2'));
    }
    auto defaults = std::make_unique<platform::MemoryUserDefaults>();
    defaults->setNumber("SkipLessThen", 0);
    AppDelegate app(std::move(defaults));
    app.launch();
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    QVERIFY(resultstest::scanToResults(app, tree.path()));
    QCOMPARE(app.typetoolbar, 5);
    auto* view = qobject_cast<review::resultView*>(app.resultViewObj());
    QVERIFY(view);
    engine::ScanState& s = app.scanState();
    QCOMPARE(s.duplicateDisplayArray.size(), size_t{3});

    // Filter: photos only, then all kinds again.
    kindButton(view, engine::kKindPhoto)->click();
    QCOMPARE(s.duplicateDisplayArray.size(), size_t{1});
    QCOMPARE(view->groupCellFor(0)->nameOriginal->text(), QString("lake.jpg"));
    QTRY_VERIFY(view->quicklookview->mode() == platform::ui::PreviewView::Mode::Image);
    // The photo's row shows its thumbnail (blue sky at the top) once decoded.
    QTRY_VERIFY([&] {
      const QImage icon = view->groupCellFor(0)->mainIcon->pixmap().toImage();
      return icon.width() == 40 && icon.height() < 40 && icon.pixelColor(20, 2).blue() > icon.pixelColor(20, 2).red() + 60;
    }());
    resultstest::saveShot(app.window(), "results-photo");
    kindButton(view, engine::kKindAll)->click();
    QCOMPARE(s.duplicateDisplayArray.size(), size_t{3});

    // Search by a folder name, in another letter case.
    QTest::keyClicks(view->searchfieldDuplicate, "DOCS-OLD");
    QTRY_COMPARE(s.duplicateDisplayArray.size(), size_t{1});
    QCOMPARE(s.duplicateDisplayArray[0]->listAll.size(), size_t{3});
    view->searchfieldDuplicate->clear();
    QTRY_COMPARE(s.duplicateDisplayArray.size(), size_t{3});

    // Sort by the number of copies, descending: the three reports lead.
    menuItem(view->sortMenu, "Number of Copies")->trigger();
    menuItem(view->sortMenu, "Descending")->trigger();
    QTRY_COMPARE(s.duplicateDisplayArray[0]->listAll.size(), size_t{3});
    QCOMPARE(view->sortingButton->text(), QString("Number of Copies"));

    // The folder group, for its screenshot.
    const int folders = rowOfKind(s, engine::kKindFolder);
    QVERIFY(folders >= 0);
    QTest::mouseClick(view->duplicateListMain->viewport(), Qt::LeftButton, {}, view->groupRowRect(folders).center());
    QTRY_VERIFY(view->quicklookview->mode() == platform::ui::PreviewView::Mode::Folder);
    QTRY_VERIFY(!view->quicklookview->summaryText().contains(QString::fromUtf8("Calculating")));

    // Keep Newest: every copy but the last written of each group.
    menuItem(view->autoSelectMenu, "keep Newest")->trigger();
    QCOMPARE(app.typetoolbar, 6);
    QCOMPARE(s.duplicateSelectedArray.size(), size_t{4});
    for (const auto& g : s.duplicateDisplayArray)
      for (size_t i = 0; i < g->listAll.size(); ++i)
        QCOMPARE(view->list().isSelected(*g->listAll[i]), i + 1 < g->listAll.size());
    QCOMPARE(s.duplicateDisplayArray[0]->listAll.back()->urlFile, tree / "Archive/report.txt");
    QCOMPARE(view->checkBoxAllDuplicates->checkState(), Qt::PartiallyChecked);
    resultstest::saveShot(app.window(), "results-folder");

    // Review: the sheet lists the selection in its order.
    QTest::mouseClick(app.nextButton(), Qt::LeftButton);
    auto* panel = qobject_cast<DeletingPanel*>(app.deleteingWindow());
    QVERIFY(panel && panel->isVisible());
    QListView* list = panel->tableDeletefileList;
    QCOMPARE(list->model()->rowCount(), 4);
    for (int i = 0; i < 4; ++i)
      QCOMPARE(list->model()->index(i, 0).data().toString(), QString::fromStdString(s.duplicateSelectedArray[i]->urlFile));
    resultstest::saveShot(panel, "review-sheet");
    // Keep only the older report in the sheet.
    const std::string older = tree / "docs/report.txt";
    for (int i = list->model()->rowCount() - 1; i >= 0; --i)
      if (s.duplicateSelectedArray[i]->urlFile != older)
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, panel->removeButtonRect(i).center());
    QCOMPARE(list->model()->rowCount(), 1);
    panel->tDelete->click();
    auto* alert = panel->alertConform.data();
    QVERIFY(alert && alert->isVisible());
    QCOMPARE(alert->messageText->text(), QString("Are you sure you want move selected item to trash?"));
    alert->yesButton->click();
    QTRY_VERIFY(!panel->isRemoving());

    // The report left for the trash; its group stays with two copies.
    QVERIFY(!fs::exists(older));
    QVERIFY(fs::exists(trashed("report.txt")));
    QVERIFY(!panel->isVisible());
    QCOMPARE(app.typewindow, 2);
    QCOMPARE(app.typetoolbar, 5);
    QVERIFY(s.duplicateSelectedArray.empty());
    QCOMPARE(s.duplicateDisplayArray.size(), size_t{3});
    size_t listed = 0;
    for (const auto& g : s.duplicateMainArray) listed += g->listAll.size();
    QCOMPARE(listed, size_t{6});
    QCOMPARE(s.counters.totalDuplicateCount.load(), uint64_t{6});
    for (const auto& g : s.duplicateMainArray)
      for (const auto& c : g->listAll) QVERIFY(c->urlFile != older);

    // Keep Newest over what is left removes every group: the start screen and
    // the closing alert follow.
    menuItem(view->autoSelectMenu, "keep Newest")->trigger();
    QCOMPARE(s.duplicateSelectedArray.size(), size_t{3});
    QTest::mouseClick(app.nextButton(), Qt::LeftButton);
    panel = qobject_cast<DeletingPanel*>(app.deleteingWindow());
    QVERIFY(panel && panel->isVisible());
    panel->tDelete->click();
    alert = panel->alertConform.data();
    QCOMPARE(alert->messageText->text(), QString("Are you sure you want move selected items to trash?"));
    resultstest::saveShot(alert, "review-confirm");
    alert->yesButton->click();
    QTRY_VERIFY(!panel->isRemoving());
    QVERIFY(!fs::exists(tree / "Pictures/lake.jpg"));
    QVERIFY(fs::exists(tree / "Backup/lake copy.jpg"));
    QVERIFY(fs::exists(trashed("AlbumA")));
    QCOMPARE(app.typewindow, 0);
    QCOMPARE(app.typetoolbar, 0);
    QVERIFY(s.duplicateMainArray.empty());
    QMessageBox* done = nullptr;
    QTRY_VERIFY((done = app.window()->findChild<QMessageBox*>("alert")) != nullptr);
    QCOMPARE(done->text(), QString("Alert"));
    QCOMPARE(done->informativeText(), QString("Successfully removed all duplicates."));
    QCOMPARE(done->windowModality(), Qt::ApplicationModal);
  }
};

TWINSWEEP_QTEST_MAIN(ResultsMainRoadTest)
#include "results_mainroad.moc"
