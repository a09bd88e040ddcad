// The classic window's result screen.
#include "classic/ui/ClassicWindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "classic/ui/ClassicGroupList.h"
#include "classic/ui/ClassicSlideContainer.h"
#include "classic/ui/ClassicWindowParts.h"
#include "classic/ui/CongoPanel.h"
#include "classic/ui/PathDisplay.h"
#include "classic/ui/QuickLookWindow.h"
#include "classic/ui/StatusWindow.h"
#include "platform/Paths.h"
#include "platform/ui/FileActions.h"
#include "platform/ui/PreviewView.h"
#include "platform/ui/ViewAnimations.h"
#include "resources/Images.h"
#include "review/SizeFormat.h"
#include "removal/ui/AllRemovedAlert.h"
#include "removal/ui/DeletingPanel.h"
#include "review/ui/GuiScheduler.h"
#include "review/ui/KeepRuleMenu.h"

namespace classic::ui {
using namespace parts;

// --- result screen -----------------------------------------------------------

void ClassicWindow::showDuplicatelist() {
  _Add->setEnabled(false);
  if (state_.duplicateMainArray.empty()) return;
  setViewsFor("Result");
  model_.setBottomStatus();
  // The 980 ms wait outlasts the 700 ms slide and ends 20 ms before the 1000 ms step in
  // setViewsFor that sets the toolbar. The lists are therefore filled after the movement, and the
  // toolbar state is worked out last.
  QTimer::singleShot(980, this, [this] {
    model_.FilterItemList();
    reloadTypeList();
    reloadGroups();
    // The filter can leave the display list empty although duplicateMainArray is not.
    // selectGroupRow is called directly because the currentChanged handler skips a row that
    // already equals ReloadRow.
    if (!state_.duplicateDisplayArray.empty()) {
      baseFileList->setCurrentIndex(groupModel_->index(static_cast<int>(model_.ReloadRow)));
      model_.selectGroupRow(model_.ReloadRow);
    }
  });
}

void ClassicWindow::reloadTypeList() {
  // Clearing and refilling moves the current row, and the currentRowChanged handler would take
  // that for a choice by the user and call selectTypeRow. The row from ReloadRowMain is put back
  // at the end under the same blocker.
  QSignalBlocker block(tableItemlist);
  tableItemlist->clear();
  for (int row = 0; row < static_cast<int>(model_.filterSegmentItem.size()); ++row) {
    auto* item = new QListWidgetItem(tableItemlist);
    item->setSizeHint(QSize(116, 32));
    tableItemlist->setItemWidget(item, nullptr);
    // The item must be in the list by now: reloadTypeRow finds it by row number and returns early
    // for a row outside the count.
    reloadTypeRow(row);
  }
  tableItemlist->setCurrentRow(static_cast<int>(model_.ReloadRowMain));
}

// mainTypeCell: icon, kind name, size line, count badge.
class mainTypeCell : public QWidget {
 public:
  // Holds the count text that is drawn in the badge, not a size. The size text goes only to the
  // second label and the tooltip.
  QString sizeStr;
  bool current = false;
  int badgeW = 10;
  mainTypeCell(const QIcon& icon, const QString& name, const RowFigures& f, bool cur, QWidget* parent)
      : QWidget(parent), sizeStr(QString::fromUtf8(f.countText)), current(cur) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(10, 1, 8, 1);
    auto* img = new QLabel(this);
    img->setPixmap(icon.pixmap(22, 22));
    h->addWidget(img);
    auto* v = new QVBoxLayout;
    v->setSpacing(0);
    auto* n = new QLabel(name, this);
    n->setObjectName("kindName");
    QFont nf = n->font();
    nf.setBold(true);
    nf.setPixelSize(12);
    n->setFont(nf);
    auto* sizeSel = new QLabel(QString::fromUtf8(f.sizeText), this);
    sizeSel->setObjectName("sizeSel");
    QFont sf = sizeSel->font();
    sf.setPixelSize(10);
    sizeSel->setFont(sf);
    const char* color = cur ? "color: white;" : "color: #333;";
    n->setStyleSheet(color);
    sizeSel->setStyleSheet(cur ? "color: #e8f0ff;" : "color: #777;");
    v->addWidget(n);
    v->addWidget(sizeSel);
    h->addLayout(v, 1);
    badgeW = badgeWidth(font(), sizeStr);
    // The badge is painted by hand and unknown to the layout, so its width is reserved here to
    // keep the labels from running under it.
    h->addSpacing(badgeW);
    setToolTip(QString::fromUtf8(f.sizeText));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The badge ends 8 px from the right edge, like the layout's margin, and is centred
    // vertically. In a cell 200 wide and 32 high with badgeW 30, x is 200 - 8 - 30 = 162 and y is
    // (32 - 18) / 2 = 7.
    paintBadge(p, QRectF(width() - 8 - badgeW, (height() - 18) / 2.0, badgeW, 18), sizeStr, current);
  }
};

void ClassicWindow::reloadTypeRow(int64_t row) {
  if (row < 0 || row >= tableItemlist->count()) return;
  auto* item = tableItemlist->item(static_cast<int>(row));
  const std::string& kind = model_.filterSegmentItem[static_cast<size_t>(row)];
  const bool current = row == model_.ReloadRowMain;
  // A fresh cell is built because colours, icon and badge are settled in the constructor. The list
  // takes ownership of it and deletes the cell it replaces, so pointers to cells must not be kept.
  auto* cell = new mainTypeCell(kindIcon(kind, current), qs(kind), model_.typeRowFigures(row), current, nullptr);
  cell->setObjectName(QString("mainTypeCellid%1").arg(row));
  tableItemlist->setItemWidget(item, cell);
}

void ClassicWindow::reloadGroups() {
  // A reset drops the view's current row, so it is set again from ReloadRow. Signals stay on here;
  // the currentChanged handler ignores the row because it equals ReloadRow.
  groupModel_->reset();
  if (model_.currentGroup())
    baseFileList->selectionModel()->setCurrentIndex(groupModel_->index(static_cast<int>(model_.ReloadRow)),
                                                    QItemSelectionModel::ClearAndSelect);
}
void ClassicWindow::scrollGroupsToTop() { baseFileList->scrollToTop(); }
void ClassicWindow::reloadGroupRow(int64_t row) { groupModel_->rowChanged(static_cast<int>(row)); }
void ClassicWindow::selectGroupRowInTable(int64_t row) {
  // The row follows a choice made elsewhere. Without the blocker, the currentChanged handler could
  // answer by calling selectGroupRow again.
  QSignalBlocker block(baseFileList->selectionModel());
  baseFileList->selectionModel()->setCurrentIndex(groupModel_->index(static_cast<int>(row)),
                                                  QItemSelectionModel::ClearAndSelect);
}

void ClassicWindow::reloadEntries() {
  // Rebuilds all rows from the current group. With signals blocked, currentRowChanged does not
  // update the preview, so showEntryInPreview is called by hand at the end.
  QSignalBlocker block(duplicateFileList);
  duplicateFileList->clear();
  auto g = model_.currentGroup();
  if (!g) {
    // Without a group, the path, preview and size are emptied so that they do not go on describing
    // a file from the earlier group.
    pathControl->setPath("/");
    quicklookview->setPath("");
    sizeField->clear();
    return;
  }
  const auto& entries = SameFileList(*g);
  for (int row = 0; row < static_cast<int>(entries.size()); ++row) {
    const auto& e = entries[static_cast<size_t>(row)];
    auto* item = new QListWidgetItem(duplicateFileList);
    item->setSizeHint(QSize(200, 50));
    auto* cell = new QWidget;
    auto* h = new QHBoxLayout(cell);
    h->setContentsMargins(8, 2, 8, 2);
    auto* check = new QCheckBox(cell);
    check->setObjectName("Check");
    check->setProperty("tag", row + 12);
    check->setChecked(model_.isSelected(*e));
    // Uses clicked rather than toggled: setChecked does not emit clicked, so the correction inside
    // the handler cannot call it again. The model's answer decides the final tick, whatever the
    // click itself did to the box.
    connect(check, &QCheckBox::clicked, this, [this, check, row] {
      const bool on = model_.addInSelectedDuplicateList(row);
      check->setChecked(on);
    });
    h->addWidget(check);
    auto* v = new QVBoxLayout;
    v->setSpacing(0);
    auto* name = new QLabel(shown(platform::lastPathComponent(url(*e))), cell);
    QFont nf = name->font();
    nf.setBold(true);
    name->setFont(nf);
    v->addWidget(name);
    std::string p = url(*e);
    // Only this copy for the path bar is changed: "/a/50%.jpg" is shown as "/a/50_.jpg". The
    // comparison with the original below still uses the real path.
    std::replace(p.begin(), p.end(), '%', '_');
    auto* bar = new pathDisplay(cell);
    bar->setObjectName("pathControl121");
    bar->setProperty("tag", 121);
    bar->setPath(p);
    if (url(*e) == g->original)
      bar->setBoldBlack();
    else
      bar->setBlack();
    // The bar covers part of the row and reports clicks itself, so a click on it is turned into a
    // row selection here.
    connect(bar, &pathDisplay::clicked, this, [this, row] { duplicateFileList->setCurrentRow(row); });
    v->addWidget(bar);
    h->addLayout(v, 1);
    auto* look = new QToolButton(cell);
    look->setObjectName("seeInQuickLook");
    look->setIcon(resources::image("NSQuickLookTemplate"));
    look->setAutoRaise(true);
    look->setProperty("tag", row + 12);
    look->setToolTip(tr("Preview"));
    // The group is fetched again at click time and the index checked against it, since it may have
    // changed since the row was built. The tag carries the row plus 12: row 3 is stored as 15 and
    // read back as 3.
    connect(look, &QToolButton::clicked, this, [this, look] {
      auto grp = model_.currentGroup();
      const int i = look->property("tag").toInt() - 12;
      if (grp && i >= 0 && i < static_cast<int>(grp->listAll.size()))
        QuickLookIn(grp->listAll[static_cast<size_t>(i)]->urlFile);
    });
    h->addWidget(look);
    duplicateFileList->setItemWidget(item, cell);
  }
  duplicateFileList->setCurrentRow(static_cast<int>(model_.selectedSubRow));
  showEntryInPreview(model_.selectedSubRow);
}

void ClassicWindow::showEntryInPreview(int64_t row) {
  // The model must learn the row first, because currentEntry then answers for it. If it has no
  // entry, the preview, path and size stay as they were.
  model_.selectEntryRow(row);
  auto e = model_.currentEntry();
  if (!e) return;
  quicklookview->setPath(url(*e));
  pathControl->setPath(url(*e));
  sizeField->setText(qs(review::stringFromByteCount(FileSize(*e), review::ByteCountStyle::Decimal)));
}

void ClassicWindow::showListState(bool hasGroups) {
  baseFileList->setVisible(hasGroups);
  keepall->setVisible(hasGroups);
  Preview->setVisible(hasGroups);
  noItemFound->setVisible(!hasGroups);
  deselect_All->setEnabled(hasGroups);
  if (!hasGroups) pathControl->setPath("/");
}
void ClassicWindow::setSelectEnabled(bool on) { Select_Duplicate_->setEnabled(on); }
void ClassicWindow::setRemoveEnabled(bool on) {
  // On the main screen the request is dropped, so a late change of the selection cannot switch
  // Remove on there.
  if (!isMainScreen_) _Remove->setEnabled(on);
}
void ClassicWindow::setBottomStatus(const std::string& text) { bottomStatus->setText(qs(text)); }
QString ClassicWindow::bottomStatusText() const { return bottomStatus->text(); }
void ClassicWindow::showSortTitle(const std::string& title) { btnSortItem_->setText(qs(title)); }

bool ClassicWindow::askSelectAll(bool& dontShowAgain) {
  QMessageBox box(QMessageBox::Warning, tr("Select All"), tr("Are you sure, you want to select all duplicate items?"),
                  QMessageBox::Ok | QMessageBox::Cancel, this);
  box.setObjectName("alertSelectAll");
  box.setInformativeText(tr("This will include all duplicates files including original files in deletable list."));
  auto* suppress = new QCheckBox(tr("Do not show this message again"), &box);
  box.setCheckBox(suppress);
  const bool ok = box.exec() == QMessageBox::Ok;
  // Written on Cancel too, so the caller has to look at the return value as well before it
  // remembers the choice.
  dontShowAgain = suppress->isChecked();
  return ok;
}

void ClassicWindow::AddAllInDuplicateList() {
  if (isMainScreen_ || state_.duplicateDisplayArray.empty()) return;
  // exec returns once the menu has closed, so the refresh below sees what the chosen rule did. It
  // also runs when the menu is dismissed without a choice.
  select_menu->exec(Select_Duplicate_->mapToGlobal(QPoint(0, Select_Duplicate_->height())));
  model_.refreshAfterWholeListRule();
  reloadEntries();
}

void ClassicWindow::SelectAllDuplicate() { AddAllInDuplicateList(); }

void ClassicWindow::DeselectAllFromDuplicateList() {
  if (isMainScreen_) return;
  model_.DeselectAllFromDuplicateList();
  reloadEntries();
}

void ClassicWindow::entryContextMenu(const QPoint& pos) {
  QListWidgetItem* item = duplicateFileList->itemAt(pos);
  // Recorded before the early return, so a click beside the rows leaves -1. validateMenuItem reads
  // this value later, after the menu has gone.
  model_.selRowRightClick = item ? duplicateFileList->row(item) : -1;
  auto g = model_.currentGroup();
  if (!item || !g) return;
  const auto& e = g->listAll[static_cast<size_t>(model_.selRowRightClick)];
  QMenu menu(this);
  // The actions capture their own copy of the entry pointer, so they do not depend on the
  // reference into listAll.
  menu.addAction(tr("Quick Look"), this, [this, e] { QuickLookIn(e->urlFile); });
  menu.addAction(tr("Show in File Manager"), this,
                 [e] { platform::ui::activateFileViewerSelectingURLs(e->urlFile); });
  menu.addAction(tr("Open with Default Application"), this,
                 [e] { platform::ui::openInExternalDefaultApp(e->urlFile); });
  menu.addSeparator();
  QAction* setOriginal = menu.addAction(tr("Set as Original"), this, &ClassicWindow::SetAsOriginal);
  setOriginal->setEnabled(e->urlFile != g->original);
  menu.exec(duplicateFileList->viewport()->mapToGlobal(pos));
}

void ClassicWindow::SetAsOriginal() { model_.SetAsOriginal(); }

void ClassicWindow::QuickLookIn(const std::string& path) { quickLook_->QuickLookIn(path); }

}  // namespace classic::ui
