// The classic window's folder screen: the list of items to scan.
#include "classic/ui/ClassicWindow.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QUrl>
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
#include "platform/ui/FileIcons.h"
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

// --- folder list ---------------------------------------------------------------

void ClassicWindow::reloadFolderList() {
  // The whole list is rebuilt so that list row i shows mainArray[i]; removal, dropping and the
  // button tags below all count on the two having the same order.
  foldersScrollview->clear();
  const auto& items = scanner_->mainArray;
  for (int row = 0; row < static_cast<int>(items.size()); ++row) {
    const std::string& path = items[static_cast<size_t>(row)];
    auto* item = new QListWidgetItem(foldersScrollview);
    item->setSizeHint(QSize(200, 56));
    auto* cell = new QWidget;
    cell->setStyleSheet("QWidget#folderCell { border-bottom: 1px solid #e4e4e4; }");
    cell->setObjectName("folderCell");
    auto* h = new QHBoxLayout(cell);
    h->setContentsMargins(8, 2, 8, 2);
    auto* icon = new QLabel(cell);
    icon->setPixmap(platform::ui::getLocalIconFor(path, 46));
    icon->setFixedSize(46, 46);
    h->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = new QLabel(shown(platform::lastPathComponent(path)), cell);
    name->setObjectName("fileNameLable");
    QFont nf = name->font();
    nf.setPixelSize(16);
    name->setFont(nf);
    auto* full = new QLabel(shown(path), cell);
    full->setObjectName("filepathLable");
    QFont pf = full->font();
    pf.setPixelSize(13);
    full->setFont(pf);
    full->setStyleSheet("color: grey;");
    texts->addWidget(name);
    texts->addWidget(full);
    h->addLayout(texts, 1);
    auto* remove = new QToolButton(cell);
    remove->setObjectName("remove");
    remove->setIcon(resources::image("NSStopProgressTemplate"));
    remove->setAutoRaise(true);
    // The tag is the row at build time, read back on click. It says nothing about later insertions
    // or removals, so each change to mainArray has to end in a rebuild.
    remove->setProperty("tag", row);
    remove->setToolTip(tr("Remove from the list"));
    connect(remove, &QToolButton::clicked, this, [this, remove] {
      if (scanner_->isScanRunning()) return;
      removeFolderRows({remove->property("tag").toInt()});
    });
    h->addWidget(remove);
    foldersScrollview->setItemWidget(item, cell);
  }
  imgdrag->setVisible(items.empty());
}

void ClassicWindow::removeFolderRows(std::vector<int> rows) {
  if (scanner_->isScanRunning()) return;
  // Highest row first, so that an erase does not shift the rows still to come. For rows 1 and 3,
  // erasing 1 first would turn the old row 4 into row 3 and remove the wrong item.
  std::sort(rows.rbegin(), rows.rend());
  auto& items = scanner_->mainArray;
  for (int r : rows)
    if (r >= 0 && r < static_cast<int>(items.size())) {
      items.erase(items.begin() + r);
      // The row's rectangle has to be read while the item is still in the list, so the slide
      // starts before takeItem.
      platform::ui::slideOutRow(foldersScrollview, foldersScrollview->visualItemRect(foldersScrollview->item(r)));
      // takeItem hands ownership to the caller, so the item is deleted here.
      delete foldersScrollview->takeItem(r);
    }
  // The timer is bound to this window and does not fire once the window is gone.
  QTimer::singleShot(200, this, [this] {
    SetToolBarBTNFor("main");
    reloadFolderList();  // every remove button carries its current row again
  });
}

void ClassicWindow::addItems(const std::vector<std::string>& paths, int row) {
  auto& items = scanner_->mainArray;
  std::vector<std::string> fresh;
  for (const auto& p : paths) {
    // Paths are compared in normalized form, so two spellings of one folder count as the same
    // item. The second search catches repeats within the same call.
    const std::string n = platform::absoluteNormalPath(p);
    if (std::find(items.begin(), items.end(), n) == items.end() &&
        std::find(fresh.begin(), fresh.end(), n) == fresh.end())
      fresh.push_back(n);
  }
  // A row outside the list means append. This also covers a drop whose row was worked out before
  // the list became shorter.
  if (row < 0 || row > static_cast<int>(items.size())) row = static_cast<int>(items.size());
  // One insert keeps the given order: C and D put at row 1 of A, B give A, C, D, B.
  items.insert(items.begin() + row, fresh.begin(), fresh.end());
  reloadFolderList();
  QTimer::singleShot(200, this, [this] { SetToolBarBTNFor("main"); });
}

void ClassicWindow::openPanelForAddFolder() {
  // From another screen, the action only leads back to the folder screen and opens no dialog; the
  // user has to ask again there.
  if (!isMainScreen_) {
    model_.ReloadRow = 0;
    setViewsFor("Main");
    return;
  }
  auto* dlg = new ItemsDialog(this, tr("Add Files and Folders"));
  dlg->setObjectName("addItemsPanel");
  dlg->setFileMode(QFileDialog::ExistingFiles);
  dlg->setLabelText(QFileDialog::Accept, tr("Add"));
  dlg->setDirectory(QDir::home());
  // open returns at once, so the choice arrives through this signal; a cancelled dialog changes
  // nothing.
  connect(dlg, &QFileDialog::accepted, this, [this, dlg] { addItems(dlg->chosen); });
  dlg->open();
}

namespace {
// The folder list's tint while a drag that it would take hovers over it.
void setDropHighlight(QListWidget* list, bool on) {
  // DragMove arrives over and over while the pointer moves, so the current state is kept in a
  // property and the palette is touched only when it changes.
  if (list->property("dropHighlight").toBool() == on) return;
  list->setProperty("dropHighlight", on);
  QPalette pal = list->viewport()->palette();
  // The tint is set on the viewport alone, so the list's own palette still holds the normal colour
  // to go back to.
  pal.setColor(QPalette::Base, on ? QColor::fromRgbF(0.27555555555555555f, 0.5725490196078431f, 0.7843137254901961f, 0.2f)
                                  : list->palette().color(QPalette::Base));
  list->viewport()->setPalette(pal);
  list->viewport()->update();
}
}  // namespace

// True consumes an event, false passes it on to the watched widget, and anything not handled here
// goes to the base class.
bool ClassicWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == foldersScrollview->viewport()) {
    switch (e->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // Enter and move events both derive from QDropEvent, so one cast serves the two.
        auto* d = static_cast<QDropEvent*>(e);
        const bool takes = !scanner_->isScanRunning() && d->mimeData()->hasUrls();
        if (takes) {
          d->setDropAction(Qt::CopyAction);
          d->accept();
        } else {
          d->ignore();
        }
        setDropHighlight(foldersScrollview, takes);
        // Consumed even when refused, so that the list widget's own drag handling cannot change
        // the answer.
        return true;
      }
      case QEvent::DragLeave:
        setDropHighlight(foldersScrollview, false);
        return false;
      case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        setDropHighlight(foldersScrollview, false);
        // Tested again because a scan may have started while the drag was hovering.
        if (scanner_->isScanRunning() || !d->mimeData()->hasUrls()) {
          d->ignore();
          return true;
        }
        DragedFileList.clear();
        // Links that are not local files, such as web addresses, are left out.
        for (const QUrl& u : d->mimeData()->urls())
          if (u.isLocalFile()) DragedFileList.push_back(pathOf(u.toLocalFile()));
        QListWidgetItem* at = foldersScrollview->itemAt(d->position().toPoint());
        // Dropping on row 2 inserts before that row; dropping on the empty space below the last
        // row appends.
        const int row = at ? foldersScrollview->row(at) : static_cast<int>(scanner_->mainArray.size());
        d->acceptProposedAction();
        // Inserting waits until this event has been answered, since addItems rebuilds the list
        // that is handling the drop.
        QTimer::singleShot(100, this, [this, row] { addItems(DragedFileList, row); });
        return true;
      }
      default:
        break;
    }
  } else if (watched == baseFileList && e->type() == QEvent::KeyPress) {
    // The group list moves with the arrow keys and takes no other key; Tab
    // still moves the focus on, so the keyboard is never trapped here.
    switch (static_cast<QKeyEvent*>(e)->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
        return false;
      default:
        return true;
    }
  } else if (watched == duplicateFileList && e->type() == QEvent::KeyPress &&
             static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space) {
    // Space previews the current entry, as file managers do.
    if (auto entry = model_.currentEntry()) QuickLookIn(entry->urlFile);
    return true;
  } else if (watched == foldersScrollview && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Delete || k->key() == Qt::Key_Backspace) {
      std::vector<int> rows;
      // Rows are gathered as numbers first, because removal deletes the items that the selection
      // points to.
      for (auto* it : foldersScrollview->selectedItems()) rows.push_back(foldersScrollview->row(it));
      if (!rows.empty()) removeFolderRows(rows);
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, e);
}

}  // namespace classic::ui
