/*
 * Shows the folders to scan and fills the list from a file dialog or from drag and drop, both of
 * which end in checkAndReloadTableView. That method normalises the paths, drops duplicates, starts
 * a background size sum for each new folder and rebuilds the rows through reloadTable. The sums
 * return through a mutex-guarded channel as queued calls, so widgets and maps are touched on the
 * GUI thread alone. The home folder button bypasses the list and starts a scan directly, after a
 * confirmation panel when the folder cannot be read.
 */
#include "app/mainView.h"

#include <unistd.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListView>
#include <QMimeData>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QThreadPool>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <mutex>

#include "app/AppDelegate.h"
#include "app/CustomViews.h"
#include "platform/FileFacts.h"
#include "platform/FolderTotal.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "resources/Images.h"
#include "review/SizeFormat.h"

#include "platform/ui/FileIcons.h"

namespace {

constexpr int kListTop = 72;
constexpr int kListWidth = 280;
constexpr int kListHeight = 180;
constexpr int kRowHeight = 60;

QString qtPath(const std::string& path) { return QString::fromStdString(platform::displayText(path)); }

QPixmap folderIcon(const std::string& path, int size) {
  return platform::ui::getLocalIconFor(path, size);
}

// Keeps every byte of a file URL's path (names need not be UTF-8).
std::string localPathOf(const QUrl& url) {
  if (!url.isLocalFile()) return {};
  // FullyEncoded leaves a byte such as 0xFF as the ASCII text "%FF", and the percent decoding then
  // restores that byte. A decoded QString could not hold it.
  const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  return bytes.toStdString();
}

// Turns a Qt path back into file system bytes for storing and comparing. qtPath goes the other
// way, for labels and tool tips only, and its result is not used as a path.
std::string encodedPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Dims every location the access test refuses.
class AccessProxy : public QSortFilterProxyModel {
 public:
  explicit AccessProxy(const AccessPanel* panel) : panel_(panel) {}
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = QSortFilterProxyModel::flags(index);
    auto* fs = qobject_cast<QFileSystemModel*>(sourceModel());
    if (!fs) return f;
    // The index belongs to the proxy, while the file system model understands only its own, hence
    // the mapping.
    const QString path = fs->filePath(mapToSource(index));
    // Both flags are cleared, so a refused folder is greyed out and cannot be selected either.
    if (!panel_->panelShouldEnableURL(path)) f &= ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return f;
  }

 private:
  const AccessPanel* panel_;
};

}  // namespace

// --- rowFolderList ---

rowFolderList::rowFolderList(QWidget* parent)
    : QWidget(parent),
      iconFolder(new QLabel(this)),
      nameFolder(new QLabel(this)),
      SizeFolder(new QLabel(this)),
      removeFolder(new QPushButton(this)) {
  setObjectName("tableRowMain");
  setFixedHeight(kRowHeight);
  nameFolder->setObjectName("nameFolder");
  SizeFolder->setObjectName("SizeFolder");
  removeFolder->setObjectName("removeFolder");
  QFont nf = nameFolder->font();
  nf.setPixelSize(13);
  nf.setWeight(QFont::DemiBold);
  nameFolder->setFont(nf);
  nameFolder->setStyleSheet("color: black; background: transparent;");
  QFont sf = SizeFolder->font();
  sf.setPixelSize(11);
  SizeFolder->setFont(sf);
  SizeFolder->setStyleSheet("color: #9aa1a9; background: transparent;");
  removeFolder->setFlat(true);
  removeFolder->setIcon(resources::image("close.tiff"));
  removeFolder->setIconSize(QSize(16, 16));
  removeFolder->setCursor(Qt::PointingHandCursor);
  removeFolder->setToolTip(tr("Remove from the list"));
  removeFolder->setStyleSheet("QPushButton { border: none; padding: 0; background: transparent; }");
  removeFolder->setFocusPolicy(Qt::NoFocus);
}

void rowFolderList::setName(const QString& name) {
  // The whole name is kept so that each resize shortens it afresh, not from a label that has
  // already lost its middle.
  fullName_ = name;
  nameFolder->setText(nameFolder->fontMetrics().elidedText(name, Qt::ElideMiddle, qMax(20, nameFolder->width())));
}

void rowFolderList::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // In a row of 280 by 60 the labels are 280 - 68 - 36 = 176 wide and end at x 244, exactly where
  // the button begins. The icon is 38 high and the size label starts at y 31. The qMax calls keep
  // very small rows from getting negative sizes.
  const int w = width(), h = height();
  iconFolder->setGeometry(16, 11, 38, qMax(0, h - 22));
  nameFolder->setGeometry(68, 12, qMax(0, w - 68 - 36), 18);
  SizeFolder->setGeometry(68, h - 12 - 17, qMax(0, w - 68 - 36), 17);
  removeFolder->setGeometry(w - 20 - 16, 22, 16, qMax(0, h - 44));
  // The label's width has just changed, so the name must be elided again.
  setName(fullName_);
}

// --- AccessPanel ---

AccessPanel::AccessPanel(QWidget* parent, const std::string& home) : QFileDialog(parent), home_(home) {
  setObjectName("confirmAccessPanel");
  // The proxy model set below works only in Qt's own dialog; a native one would not dim anything.
  setOption(QFileDialog::DontUseNativeDialog);
  setOption(QFileDialog::ShowDirsOnly);
  setFileMode(QFileDialog::Directory);
  setAcceptMode(QFileDialog::AcceptOpen);
  setWindowTitle(tr("Give access for scanning in your HardDisk"));
  setLabelText(QFileDialog::Accept, tr("Confirm Access"));
  setDirectory(QFile::decodeName(home.c_str()));
  // The dialog becomes the proxy's parent and deletes it.
  setProxyModel(new AccessProxy(this));
}

// For the home folder "/home/user" this allows "/home/user", "/home" and "/", but not
// "/home/user/Music". Both sides are normalised first, so different spellings of one path compare
// equal.
bool AccessPanel::isAllowed(const std::string& path, const std::string& home) {
  const std::string p = platform::absoluteNormalPath(path);
  const std::string h = platform::absoluteNormalPath(home);
  return p == h || p == platform::stringByDeletingLastPathComponent(h) || p == "/";
}

bool AccessPanel::panelShouldEnableURL(const QString& path) const { return isAllowed(encodedPath(path), home_); }

// Dimming alone is not enough, since a path can also be typed. On refusal the base class is not
// called, so the panel stays open for another choice.
void AccessPanel::accept() {
  const QStringList chosen = selectedFiles();
  if (chosen.size() != 1 || !panelShouldEnableURL(chosen.front())) {
    QApplication::beep();
    return;
  }
  QFileDialog::accept();
}

// --- mainView ---

// Size sums run on a pool of their own that is never waited for: quitting
// must not wait for the walk of a huge folder. Results reach the screen only
// while it exists.
struct mainView::SizeChannel {
  // Guards the screen pointer. Each worker shares ownership of the channel, so the mutex outlives
  // the screen for as long as a sum is running.
  std::mutex mutex;
  mainView* screen = nullptr;
  static QThreadPool* pool() {
    static QThreadPool* p = [] {
      auto* tp = new QThreadPool;  // left alive on purpose, see above
      // Half the cores but at least two threads: 8 cores give 4, while 2 cores still give 2.
      tp->setMaxThreadCount(qMax(2, QThread::idealThreadCount() / 2));
      return tp;
    }();
    return p;
  }
};

mainView::mainView(AppDelegate* del, QWidget* parent)
    : QWidget(parent),
      appDel(del),
      mainScanList_(new ScrollView(this)),
      addButton_(new QPushButton(tr("Add Folders…"), this)),
      homeButton_(new QPushButton(tr("Scan Home Folder"), this)),
      hint_(new QLabel(this)),
      sizes_(std::make_shared<SizeChannel>()) {
  setObjectName("mainView");
  // From here on workers can deliver to this screen; the destructor takes the pointer away again.
  sizes_->screen = this;
  setAcceptDrops(true);

  TableView* table = mainScanList_->tableView();
  table->setTag(111);
  table->verticalHeader()->setDefaultSectionSize(kRowHeight);
  mainScanList_->setCornerRadius(12);
  mainScanList_->setBorder(0.9, QColor::fromRgbF(0.89f, 0.89f, 0.89f));
  mainScanList_->setFixedSize(kListWidth, kListHeight);
  mainScanList_->hide();

  addButton_->setObjectName("addFolders");
  addButton_->setProperty("tag", 1);
  homeButton_->setObjectName("scanHomeFolder");
  homeButton_->setProperty("tag", 2);
  homeButton_->setToolTip(tr("Scan everything in %1").arg(qtPath(platform::homeFolder())));
  for (auto* b : {addButton_, homeButton_}) {
    b->setMinimumWidth(132);
    b->setCursor(Qt::PointingHandCursor);
  }
  connect(addButton_, &QPushButton::clicked, this, [this] { openPanelForAddFolder(1); });
  connect(homeButton_, &QPushButton::clicked, this, [this] { openPanelForAddFolder(2); });

  hint_->setObjectName("dropHint");
  hint_->setAlignment(Qt::AlignCenter);
  hint_->setStyleSheet("color: #7a838d;");
  QFont hf = hint_->font();
  hf.setPixelSize(12);
  hint_->setFont(hf);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, kListTop, 0, 18);
  v->setSpacing(0);
  // The list keeps its place while hidden: the placeholder is drawn there.
  QSizePolicy keep = mainScanList_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  mainScanList_->setSizePolicy(keep);
  v->addWidget(mainScanList_, 0, Qt::AlignHCenter | Qt::AlignTop);
  v->addSpacing(22);
  v->addWidget(hint_);
  v->addSpacing(16);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  buttons->addStretch(1);
  buttons->addWidget(addButton_);
  buttons->addWidget(homeButton_);
  buttons->addStretch(1);
  v->addLayout(buttons);
  v->addStretch(1);
  showListOrPlaceholder();
}

mainView::~mainView() {
  // Waits for a worker that is posting a result at this moment. Later workers find a null pointer
  // and drop theirs, and Qt discards calls already queued for a destroyed object.
  std::lock_guard<std::mutex> lock(sizes_->mutex);
  sizes_->screen = nullptr;
}

void mainView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), QColor(0xfb, 0xfc, 0xfd));
  if (highlighted_)
    p.fillRect(rect(), QColor::fromRgbF(0.27555555555555555f, 0.5725490196078431f, 0.7843137254901961f, 0.2f));
  if (folderList.empty()) {
    // The placeholder sits where the list will be.
    const QRect art(width() / 2 - 96, kListTop + kListHeight / 2 - 96, 192, 192);
    // The 192 pixel square is centred on the hidden list: its top is 72 + 90 - 96 = 66, so it
    // reaches a little above and below the list's 180 pixels.
    resources::image("folder_img").paint(&p, art);
  }
}

// Both branches open their panel without blocking and continue in its accepted handler; cancelling
// changes nothing.
void mainView::openPanelForAddFolder(int tag) {
  if (tag == 2) {
    // Nothing to grant where the home folder can be read; otherwise a
    // confirmed location that can still be read grants access.
    if (canRead(platform::homeFolder())) {
      scanFullSystem();
      return;
    }
    const auto& d = appDel->defaults();
    std::optional<std::string> saved = d.text(kSaveUserDirectory);
    // The setting is accepted as text or, failing that, as raw bytes.
    if (!saved) saved = d.bytes(kSaveUserDirectory);
    if (saved && !saved->empty() && canRead(*saved)) {
      scanFullSystem();
      return;
    }
    auto* panel = new AccessPanel(window(), platform::homeFolder());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    connect(panel, &QFileDialog::accepted, this, [this, panel] {
      // The choice is read now because the panel deletes itself on closing. The value(0) call
      // gives an empty string instead of failing on an empty list.
      const std::string chosen = platform::absoluteNormalPath(encodedPath(panel->selectedFiles().value(0)));
      appDel->defaults().setText(kSaveUserDirectory, chosen);
      appDel->defaults().synchronize();
      // The scan starts from the event loop 100 ms later, once the accepted signal has been
      // handled. With this screen as context, the timer is dropped if the screen is destroyed
      // first.
      QTimer::singleShot(100, this, [this] { scanFullSystem(); });
    });
    panel->open();
    return;
  }
  auto* panel = new QFileDialog(window());
  panel->setObjectName("addFoldersPanel");
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setWindowModality(Qt::WindowModal);
  panel->setOption(QFileDialog::DontUseNativeDialog);
  panel->setOption(QFileDialog::ShowDirsOnly);
  panel->setFileMode(QFileDialog::Directory);
  panel->setWindowTitle(tr("Add folders for scannig"));
  panel->setLabelText(QFileDialog::Accept, tr("Add"));
  panel->setDirectory(QFile::decodeName(platform::homeFolder().c_str()));
  connect(panel, &QFileDialog::accepted, this, [this, panel] {
    std::vector<std::string> chosen;
    // The paths are copied out before the delayed call, which may run after the panel is gone.
    for (const QString& f : panel->selectedFiles()) chosen.push_back(encodedPath(f));
    QTimer::singleShot(100, this, [this, chosen] { checkAndReloadTableView(chosen); });
  });
  panel->open();
  // Several folders at once (the views exist once the panel is open).
  for (auto* view : panel->findChildren<QAbstractItemView*>())
    if (qobject_cast<QListView*>(view) || qobject_cast<QTreeView*>(view))
      view->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

// Adds the folders that are not listed yet. Must run on the GUI thread, as it changes the maps and
// the table directly.
void mainView::checkAndReloadTableView(const std::vector<std::string>& paths) {
  // An empty list means a fresh start, so size texts of folders removed earlier are forgotten.
  if (folderList.empty()) tempSizeCount.clear();
  for (const std::string& raw : paths) {
    const std::string path = platform::absoluteNormalPath(raw);
    // The comparison uses normalised paths, which is also the form stored, so folderList holds
    // each path once. A folder inside a listed one is a different path and is added.
    if (std::find(folderList.begin(), folderList.end(), path) != folderList.end()) {
      platform::logLine("added");
      continue;
    }
    // Set before the sum starts. The result arrives as a queued call on this same thread, so it
    // cannot be overwritten by this placeholder.
    tempSizeCount[path] = tr("Calculating...").toStdString();
    computeSize(path);
    folderList.push_back(path);
  }
  reloadTable();
  if (!appDel->isScanRunning() && appDel->typewindow == 0) appDel->makeToolbarItem(folderList.empty() ? 0 : 1);
}

void mainView::computeSize(const std::string& path) {
  // The worker captures the channel and a copy of the path but never this screen, which may be
  // destroyed while a long sum is running.
  std::shared_ptr<SizeChannel> channel = sizes_;
  (void)QtConcurrent::run(SizeChannel::pool(), [channel, path] {
    const platform::FolderTotal sum = platform::folderTotal(path, platform::SizeResource::Allocated);
    std::string text = review::convertNumberToString(static_cast<int64_t>(sum.bytes));
    // Unreadable items are left out of the sum, which then only bounds the size.
    if (sum.unreadable) text = QObject::tr("cannot be read").toStdString();
    else if (sum.partial()) text = QObject::tr("at least %1").arg(QString::fromStdString(text)).toStdString();
    // Copied out because the queued call outlives the sum, which is local to the worker.
    const uint64_t skipped = sum.skipped;
    // Held until the call is posted, so the destructor cannot finish between the null check and
    // invokeMethod.
    std::lock_guard<std::mutex> lock(channel->mutex);
    if (!channel->screen) return;
    mainView* screen = channel->screen;
    QMetaObject::invokeMethod(
        screen,
        [screen, path, text, skipped] {
          QTimer::singleShot(100, screen, [screen, path, text, skipped] {
            // If the folder was removed in the meantime, this only leaves an entry in the map:
            // rows are built from folderList, so none reappears.
            screen->tempSizeCount[path] = text;
            if (skipped)
              screen->sizeToolTips[path] =
                  skipped == 1 ? tr("1 item in this folder could not be read; its size is not counted.")
                               : tr("%1 items in this folder could not be read; their sizes are not counted.").arg(skipped);
            else
              screen->sizeToolTips.erase(path);
            // A sum without skipped items also removes the tool tip of an earlier, partial one
            // before the rows are refreshed.
            screen->reloadTable();
          });
        },
        Qt::QueuedConnection);
  });
}

void mainView::removeFromList(int row) {
  // A row outside the list is ignored.
  if (row < 0 || row >= static_cast<int>(folderList.size())) return;
  folderList.erase(folderList.begin() + row);
  reloadTable();
}

// Scans the home folder alone, whichever location was confirmed in the panel; the folders in the
// list play no part.
void mainView::scanFullSystem() { appDel->beginScan({platform::homeFolder()}); }

void mainView::showListOrPlaceholder() {
  mainScanList_->setVisible(!folderList.empty());
  hint_->setText(folderList.empty() ? tr("Drop folders here, or add them with the buttons below.")
                                    : tr("Drop more folders here to add them."));
  update();
}

// More than a count: it also switches between list and placeholder and updates the toolbar, which
// is how reloadTable refreshes both.
int mainView::numberOfRowsInTableView() {
  showListOrPlaceholder();
  // The list's own state only while it is on screen and no scan runs.
  if (!appDel->isScanRunning() && appDel->typewindow == 0) appDel->makeToolbarItem(folderList.empty() ? 0 : 1);
  return static_cast<int>(folderList.size());
}

// Brings the rows in line with folderList. It must follow every change to that list, since each
// row's remove button carries a fixed index.
void mainView::reloadTable() {
  TableView* table = mainScanList_->tableView();
  const int rows = numberOfRowsInTableView();
  table->setRowCount(rows);
  for (int r = 0; r < rows; ++r) {
    // Row widgets are reused and refilled; new ones are made only where the table has none, and
    // the table owns them.
    auto* row = qobject_cast<rowFolderList*>(table->cellWidget(r, 0));
    if (!row) {
      row = new rowFolderList;
      table->setCellWidget(r, 0, row);
    }
    const std::string& path = folderList[r];
    auto size = tempSizeCount.find(path);
    // A folder without a size entry shows a blank label.
    row->SizeFolder->setText(size == tempSizeCount.end() ? QString() : QString::fromStdString(size->second));
    auto tip = sizeToolTips.find(path);
    row->SizeFolder->setToolTip(tip == sizeToolTips.end() ? QString() : tip->second);
    row->iconFolder->setPixmap(folderIcon(path, 38));
    row->iconFolder->setAlignment(Qt::AlignCenter);
    row->setName(qtPath(platform::lastPathComponent(path)));
    row->setToolTip(qtPath(path));
    row->removeFolder->setProperty("tag", r);
    // A reused button still has the connection from the last reload. Without this, one click would
    // call removeFromList several times and take out further folders.
    row->removeFolder->disconnect(this);
    // The captured index stays right because removing a folder reloads the table and connects the
    // buttons anew.
    connect(row->removeFolder, &QPushButton::clicked, this, [this, r] { removeFromList(r); });
  }
  // Rows beyond the visible three: let the scroller say so once laid out.
  QTimer::singleShot(0, table, [table] { table->flashScrollers(); });
}

void mainView::setHighlighted(bool on) {
  highlighted_ = on;
  update();
}

void mainView::dragEnterEvent(QDragEnterEvent* event) {
  // Starts afresh, so nothing from an earlier drag can be dropped with this one.
  draggingList.clear();
  if (!event->mimeData()->hasUrls()) {
    event->ignore();
    return;
  }
  for (const QUrl& url : event->mimeData()->urls()) {
    const std::string path = localPathOf(url);
    if (path.empty()) continue;
    const auto facts = platform::lstatFacts(path);
    // Files and paths that cannot be examined are passed over. A drag of two folders and one file
    // is accepted and keeps the two folders.
    if (facts && facts->isFolderLike()) draggingList.push_back(path);
  }
  if (draggingList.empty()) {
    event->ignore();
    return;
  }
  if (QWidget* w = window()) {
    w->raise();
    w->activateWindow();
  }
  setHighlighted(true);
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void mainView::dragMoveEvent(QDragMoveEvent* event) {
  // Relies on the list built when the drag entered, so moving the pointer does not touch the disk
  // again.
  if (draggingList.empty()) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void mainView::dragLeaveEvent(QDragLeaveEvent*) {
  draggingList.clear();
  setHighlighted(false);
}

void mainView::dropEvent(QDropEvent* event) {
  // A drop is not followed by a leave event, so the highlight has to be removed here.
  setHighlighted(false);
  if (!event->mimeData()->hasUrls() || draggingList.empty()) {
    draggingList.clear();
    event->ignore();
    return;
  }
  // The copy goes into the delayed call, as the member is cleared at once. The delay lets the drop
  // event finish before the folders are added.
  const std::vector<std::string> dropped = draggingList;
  draggingList.clear();
  QTimer::singleShot(100, this, [this, dropped] { checkAndReloadTableView(dropped); });
  event->setDropAction(Qt::CopyAction);
  event->accept();
}
