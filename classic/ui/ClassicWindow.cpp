#include "classic/ui/ClassicWindow.h"

#include <QAbstractListModel>
#include <QActionGroup>
#include <QStackedLayout>
#include <unistd.h>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QFileSystemModel>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <future>

#include "classic/PhotoLibrary.h"
#include "classic/ui/CongoPanel.h"
#include "classic/ui/PathDisplay.h"
#include "classic/ui/QuickLookWindow.h"
#include "classic/ui/StatusWindow.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/ui/FileActions.h"
#include "platform/ui/FileIcons.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/PreviewView.h"
#include "platform/ui/Thumbnails.h"
#include "platform/ui/ViewAnimations.h"
#include "resources/Images.h"
#include "review/SizeFormat.h"
#include "removal/ui/AllRemovedAlert.h"
#include "removal/ui/DeletingPanel.h"
#include "review/ui/GuiScheduler.h"
#include "review/ui/KeepRuleMenu.h"

namespace classic::ui {
namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s); }
QString shown(const std::string& path) { return platform::ui::displayPath(path); }
std::string pathOf(const QString& local) { return std::string(QFile::encodeName(local)); }

QIcon kindIcon(const std::string& kind, bool white) {
  static const std::map<std::string, QString> names = {{"All", "icn_all"},     {"Folder", "icn_folder"},
                                                       {"Photo", "icn_photo"}, {"Media", "icn_media"},
                                                       {"Text", "icn_text"},   {"Other", "icn_other"}};
  auto it = names.find(kind);
  QString name = it == names.end() ? QString("icn_other") : it->second;
  return resources::image(white ? name + "_white" : name);
}

// The rounded count badge: grey text on white for the current row, white on
// grey otherwise.
void paintBadge(QPainter& p, const QRectF& r, const QString& text, bool current) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(current ? QColor(Qt::white) : QColor(140, 140, 140));
  p.drawRoundedRect(r, 9, 9);
  QFont f = p.font();
  f.setBold(true);
  f.setPointSizeF(8.6);  // 11.5 pt at the desktop's 96 dpi
  p.setFont(f);
  p.setPen(current ? QColor(110, 110, 110) : QColor(Qt::white));
  const double x = text.size() == 1 ? 5 : 4;
  p.drawText(r.adjusted(x, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
  p.restore();
}

// The text's width in the bold 12-point font, at least 10, plus 8.
int badgeWidth(const QFont& base, const QString& text) {
  QFont f = base;
  f.setBold(true);
  f.setPixelSize(12);
  return std::max(10, QFontMetrics(f).horizontalAdvance(text)) + 8;
}

// The open panels: the non-native dialog, whose accept takes the folders
// selected in its list as well as files (the stock one would open a folder
// instead), and refuses a choice the validator turns down.
class ItemsDialog : public QFileDialog {
 public:
  ItemsDialog(QWidget* parent, const QString& title) : QFileDialog(parent, title) {
    setOption(QFileDialog::DontUseNativeDialog);
    setAttribute(Qt::WA_DeleteOnClose);
  }
  std::function<bool(const std::string&)> validate;
  std::vector<std::string> chosen;

  void accept() override {
    QStringList picked;
    if (auto* view = findChild<QAbstractItemView*>("listView"))
      for (const QModelIndex& i : view->selectionModel()->selectedRows())
        picked << i.data(QFileSystemModel::FilePathRole).toString();
    if (picked.isEmpty()) picked = selectedFiles();  // a typed name
    std::vector<std::string> paths;
    for (const QString& f : picked) {
      if (!QFileInfo::exists(f)) continue;
      const std::string p = platform::absoluteNormalPath(pathOf(f));
      if (validate && !validate(p)) return;
      if (std::find(paths.begin(), paths.end(), p) == paths.end()) paths.push_back(p);
    }
    if (paths.empty()) return;
    chosen = std::move(paths);
    QDialog::accept();
  }
};

}  // namespace

// --- the two screens slide past each other ------------------------------------

class SlideContainer : public QWidget {
 public:
  explicit SlideContainer(QWidget* parent) : QWidget(parent) {}
  QWidget* left = nullptr;
  QWidget* right = nullptr;
  int current = 0;
  QPointer<QParallelAnimationGroup> anim;  // deletes itself when it stops
  QPointer<QPropertyAnimation> fadeOut;    // the screen left behind, after the slide

  void place() {
    const int w = width();
    left->setGeometry(current == 0 ? 0 : -w, 0, w, height());
    right->setGeometry(current == 1 ? 0 : w, 0, w, height());
  }
  void slideTo(int index) {
    const int w = width();
    if (anim) anim->stop();
    if (fadeOut) fadeOut->stop();
    QWidget* incoming = index == 1 ? right : left;
    // A screen that was out of sight fades in from nothing as it slides.
    if (incoming->isHidden()) platform::ui::setWidgetOpacity(incoming, 0.0);
    left->show();  // both are seen during the slide
    right->show();
    left->setGeometry(index == 1 ? 0 : -w, 0, w, height());
    right->setGeometry(index == 1 ? w : 0, 0, w, height());
    current = index;
    anim = new QParallelAnimationGroup(this);
    auto* a = new QPropertyAnimation(left, "pos");
    a->setDuration(700);
    a->setEndValue(QPoint(index == 1 ? -w : 0, 0));
    a->setEasingCurve(QEasingCurve::InOutCubic);
    auto* b = new QPropertyAnimation(right, "pos");
    b->setDuration(700);
    b->setEndValue(QPoint(index == 1 ? 0 : w, 0));
    b->setEasingCurve(QEasingCurve::InOutCubic);
    anim->addAnimation(a);
    anim->addAnimation(b);
    if (platform::ui::widgetOpacity(incoming) < 1.0) anim->addAnimation(platform::ui::makeFade(incoming, 1.0, 700));
    anim->start(QAbstractAnimation::DeleteWhenStopped);
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (!anim || anim->state() != QAbstractAnimation::Running) place();
  }
};

// --- group list: model and painted rows ----------------------------------------

class GroupListModel : public QAbstractListModel {
 public:
  explicit GroupListModel(ClassicModel& m, QObject* parent) : QAbstractListModel(parent), m_(m) {}
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_.DuplicateFileFolderArray().size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    auto g = group(index.row());
    if (!g) return {};
    if (role == Qt::DisplayRole) return shown(platform::lastPathComponent(g->original));
    if (role == Qt::ToolTipRole) return qs(m_.groupFigures(*g).countText);
    return {};
  }
  Group group(int row) const {
    const auto& list = m_.DuplicateFileFolderArray();
    return row >= 0 && row < static_cast<int>(list.size()) ? list[static_cast<size_t>(row)] : nullptr;
  }
  void reset() {
    beginResetModel();
    endResetModel();
  }
  void rowChanged(int row) {
    if (row >= 0 && row < rowCount({})) emit dataChanged(index(row), index(row));
  }
  ClassicModel& m_;
};

class GroupDelegate : public QStyledItemDelegate {
 public:
  static constexpr int kGroupTextX = 50;  // name and size, right of the 40-point icon
  GroupDelegate(GroupListModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {240, 48}; }
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    auto g = model_.group(index.row());
    if (!g) return;
    const bool current = index.row() == model_.m_.ReloadRow;
    p->save();
    const QRect r = opt.rect;
    if (current) p->fillRect(r, opt.palette.highlight());
    p->setPen(QColor(0, 0, 0, 25));
    p->drawLine(r.bottomLeft(), r.bottomRight());
    const QRect iconRect(r.left() + 8, r.top() + 3, 40, 40);
    QImage thumb;
    if (platform::ui::ThumbnailCache::isPhotoName(g->original))
      thumb = platform::ui::ThumbnailCache::shared().thumbnail(g->original, int(40 * p->device()->devicePixelRatioF()));
    if (!thumb.isNull()) {
      QSizeF fit = QSizeF(thumb.size()).scaled(iconRect.size(), Qt::KeepAspectRatio);
      QRectF at(QPointF(0, 0), fit);
      at.moveCenter(QRectF(iconRect).center());
      p->setRenderHint(QPainter::SmoothPixmapTransform);
      p->drawImage(at, thumb);
    } else {
      platform::ui::iconFor(g->original).paint(p, iconRect);
    }
    const auto figures = model_.m_.groupFigures(*g);
    const QString badge = qs(figures.countText);
    QFont base = opt.font;
    const int bw = badgeWidth(base, badge);
    // Badge: 8 from the right edge, its bottom 14 above the row's.
    paintBadge(*p, QRectF(r.right() + 1 - 8 - bw, r.bottom() + 1 - 14 - 18, bw, 18), badge, current);
    QFont bold = base;
    bold.setBold(true);
    bold.setPixelSize(13);
    p->setFont(bold);
    p->setPen(current ? opt.palette.highlightedText().color() : QColor(Qt::black));
    const QRect nameRect(r.left() + kGroupTextX, r.top() + 4, r.width() - kGroupTextX - bw - 16, 20);
    p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(bold).elidedText(shown(platform::lastPathComponent(g->original)), Qt::ElideRight,
                                              nameRect.width()));
    QFont small = base;
    small.setPixelSize(12);
    p->setFont(small);
    p->setPen(current ? opt.palette.highlightedText().color() : QColor(110, 110, 110));
    p->drawText(QRect(r.left() + kGroupTextX, r.bottom() + 1 - 4 - 18, r.width() - kGroupTextX - bw - 16, 18),
                Qt::AlignLeft | Qt::AlignVCenter,
                qs(figures.sizeText));
    p->restore();
  }

 private:
  GroupListModel& model_;
};

// --- construction ---------------------------------------------------------------

ClassicWindow::ClassicWindow(engine::ScanSettings& settings, platform::UserDefaults& defaults, QWidget* parent)
    : QMainWindow(parent), settings_(settings), defaults_(defaults), model_(state_, defaults, *this) {
  setObjectName("ClassicWindow");
  setWindowTitle(tr("Twinsweep Classic"));
  scheduler_ = std::make_unique<review::GuiScheduler>(this);
  mainThread_ = new platform::ui::MainThread(this);
  scanner_ = std::make_unique<ClassicScanner>(settings_, defaults_, state_, model_, *this, *scheduler_);
  remover_ = std::make_unique<removal::Remover>(state_, *this);

  status_ = new StatusWindow(state_.counters, this);
  quickLook_ = new QuickLookWindow(this);
  refreshStatusTimer.setInterval(10);
  connect(&refreshStatusTimer, &QTimer::timeout, this, [this] { status_->set(); });

  buildToolbar();
  slides_ = new SlideContainer(this);
  mainScreen = buildMainScreen();
  ResultScreen = buildResultScreen();
  mainScreen->setParent(slides_);
  ResultScreen->setParent(slides_);
  slides_->left = mainScreen;
  slides_->right = ResultScreen;
  ResultScreen->hide();
  setCentralWidget(slides_);

  bottomStatus = new QLabel(this);
  bottomStatus->setObjectName("bottomStatus");
  bottomStatus->setAlignment(Qt::AlignCenter);
  statusBar()->addWidget(bottomStatus, 1);
  statusBar()->setSizeGripEnabled(true);

  setMinimumSize(860, 560);
  resize(1180, 720);
  SetToolBarBTNFor("main");
  StatusWindowBTN->setEnabled(false);
}

ClassicWindow::~ClassicWindow() {
  // The review window outlives the remover it works with: its removal stops here.
  if (auto* panel = qobject_cast<DeletingPanel*>(deleteingWindow.data())) panel->stopRemoval();
  // The scan is told to stop and let go of a step it waits for on this
  // thread, so the join cannot wait for this thread; the steps it leaves go
  // with the window.
  scanner_->stop();
  mainThread_->close();
  scanner_.reset();
}

congoPanel* ClassicWindow::completionPanel() const { return congo_; }
QDialog* ClassicWindow::photoLibraryAlert() const { return PhotoLibPkg; }
QWidget* ClassicWindow::reviewWindow() const { return deleteingWindow; }

void ClassicWindow::closeEvent(QCloseEvent* e) {
  quickLook_->hide();
  status_->closein();
  QMainWindow::closeEvent(e);
}

QToolButton* makeToolButton(QToolBar* bar, const QString& name, const QString& text, const QIcon& icon) {
  auto* b = new QToolButton(bar);
  b->setObjectName(name);
  b->setText(text);
  b->setIcon(icon);
  b->setIconSize(QSize(22, 22));
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  b->setMinimumWidth(72);
  bar->addWidget(b);
  return b;
}

void ClassicWindow::buildToolbar() {
  auto* bar = addToolBar(tr("Classic"));
  bar->setObjectName("classicToolbar");
  bar->setMovable(false);
  bar->setFloatable(false);
  _Add = makeToolButton(bar, "_Add", tr("Add"), resources::image("NSAddTemplate"));
  _scan = makeToolButton(bar, "_scan", tr("Scan"), resources::image("twinsweep"));
  _iPhoto = makeToolButton(bar, "_iPhoto", tr("Photo Library"), resources::image("icn_photo"));
  _showDuplicate = makeToolButton(bar, "_showDuplicate", tr("Show Results"), resources::image("icn_all"));
  _Remove = makeToolButton(bar, "_Remove", tr("Remove"),
                           QIcon::fromTheme("user-trash", style()->standardIcon(QStyle::SP_TrashIcon)));
  auto* spacer = new QWidget(bar);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  bar->addWidget(spacer);
  ResetNewScanBTN = makeToolButton(bar, "ResetNewScanBTN", tr("New Scan"),
                                   QIcon::fromTheme("view-refresh", style()->standardIcon(QStyle::SP_BrowserReload)));
  StatusWindowBTN = makeToolButton(bar, "StatusWindowBTN", tr("Status"),
                                   QIcon::fromTheme("dialog-information",
                                                    style()->standardIcon(QStyle::SP_MessageBoxInformation)));

  connect(_Add, &QToolButton::clicked, this, &ClassicWindow::openPanelForAddFolder);
  connect(_scan, &QToolButton::clicked, this, &ClassicWindow::scanUserAdded);
  connect(_iPhoto, &QToolButton::clicked, this, &ClassicWindow::ScanIphotoPictures);
  connect(_showDuplicate, &QToolButton::clicked, this, &ClassicWindow::showDuplicatelist);
  connect(_Remove, &QToolButton::clicked, this, &ClassicWindow::ShowSelected);
  connect(ResetNewScanBTN, &QToolButton::clicked, this, &ClassicWindow::NewScanBack);
  connect(StatusWindowBTN, &QToolButton::clicked, this, &ClassicWindow::showStatusWindow);
}

QWidget* ClassicWindow::buildMainScreen() {
  auto* screen = new QWidget;
  screen->setObjectName("mainScreen");
  screen->setAutoFillBackground(true);
  auto* l = new QVBoxLayout(screen);
  l->setContentsMargins(0, 0, 0, 0);
  auto* stack = new QWidget(screen);
  auto* stackLayout = new QStackedLayout(stack);
  stackLayout->setStackingMode(QStackedLayout::StackAll);

  foldersScrollview = new QListWidget(stack);
  foldersScrollview->setObjectName("foldersScrollview");
  foldersScrollview->setProperty("tag", 1);
  foldersScrollview->setSelectionMode(QAbstractItemView::ExtendedSelection);
  foldersScrollview->setAcceptDrops(true);
  foldersScrollview->viewport()->setAcceptDrops(true);
  foldersScrollview->setDragDropMode(QAbstractItemView::DropOnly);
  foldersScrollview->setFrameShape(QFrame::NoFrame);
  foldersScrollview->viewport()->installEventFilter(this);
  foldersScrollview->installEventFilter(this);
  connect(foldersScrollview, &QListWidget::itemSelectionChanged, this, [this] {
    // Name white and path white in selected rows; black and grey elsewhere.
    for (int i = 0; i < foldersScrollview->count(); ++i) {
      auto* w = foldersScrollview->itemWidget(foldersScrollview->item(i));
      if (!w) continue;
      const bool sel = foldersScrollview->item(i)->isSelected();
      if (auto* n = w->findChild<QLabel*>("fileNameLable")) n->setStyleSheet(sel ? "color: white;" : "color: black;");
      if (auto* p = w->findChild<QLabel*>("filepathLable")) p->setStyleSheet(sel ? "color: white;" : "color: grey;");
    }
  });

  imgdrag = new QLabel(stack);
  imgdrag->setObjectName("imgdrag");
  imgdrag->setAlignment(Qt::AlignCenter);
  imgdrag->setAttribute(Qt::WA_TransparentForMouseEvents);
  imgdrag->setText(QString("<div style='color:#8a8a8a'><img src='%1' width='96' height='96'><br><br>"
                           "<span style='font-size:15pt'>%2</span></div>")
                       .arg(resources::imagePath("folder_img"), tr("Add or Drag Files and Folders")));
  stackLayout->addWidget(imgdrag);
  stackLayout->addWidget(foldersScrollview);
  l->addWidget(stack);
  return screen;
}

QWidget* ClassicWindow::buildResultScreen() {
  auto* screen = new QWidget;
  screen->setObjectName("ResultScreen");
  screen->setAutoFillBackground(true);
  auto* outer = new QHBoxLayout(screen);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* split = new QSplitter(Qt::Horizontal, screen);
  split->setChildrenCollapsible(false);
  outer->addWidget(split);

  // Type list.
  tableItemlist = new QListWidget(split);
  tableItemlist->setObjectName("tableItemlist");
  tableItemlist->setProperty("tag", 33);
  tableItemlist->setMinimumWidth(170);
  tableItemlist->setMaximumWidth(240);
  tableItemlist->setFrameShape(QFrame::NoFrame);
  tableItemlist->setStyleSheet("QListWidget { background: #eef1f5; } QListWidget::item { border: 0; }"
                               "QListWidget::item:selected { background: #3d7bd9; }");
  connect(tableItemlist, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row < 0 || row == model_.ReloadRowMain) return;
    // The type list is rebuilt by the change: not from inside its own signal.
    QTimer::singleShot(0, this, [this, row] {
      if (row < static_cast<int>(model_.filterSegmentItem.size())) model_.selectTypeRow(row);
    });
  });

  // Groups: search, sort, select; the list; the empty notice.
  auto* middle = new QWidget(split);
  auto* ml = new QVBoxLayout(middle);
  ml->setContentsMargins(8, 8, 8, 0);
  auto* head = new QHBoxLayout;
  _searchALL = new QLineEdit(middle);
  _searchALL->setObjectName("_searchALL");
  _searchALL->setPlaceholderText(tr("Search paths"));
  _searchALL->setClearButtonEnabled(true);
  _searchALL->setMinimumWidth(160);
  connect(_searchALL, &QLineEdit::textChanged, this,
          [this](const QString& t) { model_.FilterItemListFromSearchField(t.toStdString()); });
  head->addWidget(_searchALL, 1);
  btnSortItem_ = new QPushButton(tr("Sort"), middle);
  btnSortItem_->setObjectName("btnSortItem_");
  auto* sortMenu = new QMenu(btnSortItem_);
  const auto& titles = sortMenuTitles();
  auto* keys = new QActionGroup(sortMenu);
  auto* order = new QActionGroup(sortMenu);
  for (int i = 1; i < static_cast<int>(titles.size()); ++i) {
    if (titles[static_cast<size_t>(i)].empty()) {
      sortMenu->addSeparator();
      continue;
    }
    QAction* a = sortMenu->addAction(qs(titles[static_cast<size_t>(i)]));
    a->setCheckable(true);
    a->setData(i);
    (i < 6 ? keys : order)->addAction(a);
    if (i == 7) a->setChecked(true);
    connect(a, &QAction::triggered, this, [this, i] { model_.SortItemList(i); });
  }
  btnSortItem_->setMenu(sortMenu);
  head->addWidget(btnSortItem_);
  Select_Duplicate_ = new QPushButton(tr("Select All"), middle);
  Select_Duplicate_->setObjectName("Select_Duplicate_");
  select_menu = new QMenu(Select_Duplicate_);
  select_menu->setObjectName("select_menu");
  select_menu->addAction(tr("Keep Newest"), this, [this] { model_.keepNewestAction(); });
  select_menu->addAction(tr("Keep Oldest"), this, [this] { model_.keepOldestAction(); });
  select_menu->addAction(tr("Select Everything"), this, [this] { model_.keepNoneAction(); });
  select_menu->addAction(tr("Keep copies in folder…"), this, [this] {
    review::chooseKeepFolder(this, [this](const std::string& folder) {
      model_.keepInFoldersAction({folder});
      model_.refreshAfterWholeListRule();
      reloadEntries();
    });
  })->setObjectName("keepInFolder");
  connect(Select_Duplicate_, &QPushButton::clicked, this, &ClassicWindow::AddAllInDuplicateList);
  head->addWidget(Select_Duplicate_);
  deselect_All = new QPushButton(tr("Deselect All"), middle);
  deselect_All->setObjectName("deselect_All");
  connect(deselect_All, &QPushButton::clicked, this, &ClassicWindow::DeselectAllFromDuplicateList);
  head->addWidget(deselect_All);
  ml->addLayout(head);

  groupModel_ = new GroupListModel(model_, this);
  baseFileList = new QListView(middle);
  baseFileList->setObjectName("baseFileList");
  baseFileList->setProperty("tag", 11);
  baseFileList->setModel(groupModel_);
  baseFileList->setItemDelegate(new GroupDelegate(*groupModel_, baseFileList));
  baseFileList->setUniformItemSizes(true);
  baseFileList->setFrameShape(QFrame::NoFrame);
  baseFileList->setMinimumWidth(260);
  baseFileList->installEventFilter(this);
  connect(&platform::ui::ThumbnailCache::shared(), &platform::ui::ThumbnailCache::thumbnailReady, baseFileList->viewport(),
          qOverload<>(&QWidget::update));
  connect(baseFileList, &QListView::pressed, this, [this](const QModelIndex& i) { model_.selectGroupRow(i.row()); });
  connect(baseFileList->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& i) {
            if (i.isValid() && i.row() != model_.ReloadRow) model_.selectGroupRow(i.row());
          });
  ml->addWidget(baseFileList, 1);
  noItemFound = new QLabel(tr("No duplicates match"), middle);
  noItemFound->setObjectName("noItemFound");
  noItemFound->setAlignment(Qt::AlignCenter);
  noItemFound->setStyleSheet("color: #8a8a8a; font-size: 14pt;");
  noItemFound->hide();
  ml->addWidget(noItemFound, 1);

  // Entries with the per-group rules, then the preview pane.
  auto* right = new QSplitter(Qt::Vertical, split);
  auto* entries = new QWidget(right);
  auto* el = new QVBoxLayout(entries);
  el->setContentsMargins(8, 8, 8, 4);
  keepall = new QWidget(entries);
  keepall->setObjectName("keepall");
  auto* kl = new QHBoxLayout(keepall);
  kl->setContentsMargins(0, 0, 0, 0);
  kl->addWidget(new QLabel(tr("In this group:"), keepall));
  SegmentKeep = new QButtonGroup(this);
  const char* segs[] = {QT_TR_NOOP("None"), QT_TR_NOOP("All"), QT_TR_NOOP("Keep Newest"), QT_TR_NOOP("Keep Oldest")};
  for (int i = 0; i < 4; ++i) {
    auto* b = new QPushButton(tr(segs[i]), keepall);
    b->setObjectName(QString("SegmentKeep%1").arg(i));
    SegmentKeep->addButton(b, i);
    kl->addWidget(b);
  }
  kl->addStretch(1);
  connect(SegmentKeep, &QButtonGroup::idClicked, this, [this](int id) { model_.SegmentKeepAction(id); });
  el->addWidget(keepall);
  duplicateFileList = new QListWidget(entries);
  duplicateFileList->setObjectName("duplicateFileList");
  duplicateFileList->setProperty("tag", 12);
  duplicateFileList->setContextMenuPolicy(Qt::CustomContextMenu);
  duplicateFileList->setStyleSheet("QListWidget::item:selected { background: #dce8fa; }");
  duplicateFileList->installEventFilter(this);
  connect(duplicateFileList, &QListWidget::customContextMenuRequested, this, &ClassicWindow::entryContextMenu);
  connect(duplicateFileList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) showEntryInPreview(row);
  });
  el->addWidget(duplicateFileList, 1);

  Preview = new QWidget(right);
  Preview->setObjectName("Preview");
  Preview->setAutoFillBackground(true);
  auto* pl = new QVBoxLayout(Preview);
  pl->setContentsMargins(10, 6, 10, 10);
  auto* top = new QHBoxLayout;
  pathControl = new pathDisplay(Preview);
  pathControl->setObjectName("pathControl");
  top->addWidget(pathControl, 1);
  sizeField = new QLabel(Preview);
  sizeField->setObjectName("sizeField");
  top->addWidget(sizeField);
  pl->addLayout(top);
  quicklookview = new platform::ui::PreviewView(Preview);
  quicklookview->setObjectName("quicklookview");
  quicklookview->setMinimumHeight(150);
  pl->addWidget(quicklookview, 1);
  right->setStretchFactor(0, 1);
  right->setStretchFactor(1, 1);
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  split->setStretchFactor(2, 2);
  return screen;
}

// --- toolbar states and screens --------------------------------------------------

void ClassicWindow::SetToolBarBTNFor(const std::string& state) {
  const bool listed = !scanner_->mainArray.empty();
  const bool groups = !state_.duplicateMainArray.empty();
  if (state == "Pscan") {
    _Add->setIcon(resources::image("NSAddTemplate"));
    _Add->setText(tr("Add"));
    for (auto* b : {_Add, _scan, _showDuplicate, ResetNewScanBTN, _iPhoto, _Remove}) b->setEnabled(false);
    StatusWindowBTN->setEnabled(true);
  } else if (state == "Cscan") {
    _Add->setIcon(resources::image("NSGoLeftTemplate"));
    _Add->setText(tr("Back"));
    _Add->setEnabled(true);
    _scan->setEnabled(false);
    _showDuplicate->setEnabled(false);
    ResetNewScanBTN->setEnabled(true);
    StatusWindowBTN->setEnabled(true);
    _iPhoto->setEnabled(false);
    _Remove->setEnabled(!state_.duplicateSelectedArray.empty());
  } else if (state == "main") {
    _Add->setIcon(resources::image("NSAddTemplate"));
    _Add->setText(tr("Add"));
    _Add->setEnabled(true);
    _scan->setEnabled(listed);
    _showDuplicate->setEnabled(groups);
    ResetNewScanBTN->setEnabled(listed);
    StatusWindowBTN->setEnabled(groups);
    _iPhoto->setEnabled(true);
    _Remove->setEnabled(false);
    imgdrag->setVisible(!listed);
    if (!listed)
      bottomStatus->setText(tr("Add or Drag Files and Folders"));
    else if (!scanner_->isScanRunning() && !groups)
      bottomStatus->setText(scanner_->mainArray.size() == 1
                                ? tr("1 item to scan")
                                : tr("%1 items to scan").arg(scanner_->mainArray.size()));
  }
}

void ClassicWindow::setViewsFor(const std::string& screen) {
  for (auto* b : {_showDuplicate, _scan, _Add, _iPhoto, _Remove}) b->setEnabled(false);
  const bool result = screen == "Result";
  isMainScreen_ = !result;
  slides_->slideTo(result ? 1 : 0);
  if (!result) reloadFolderList();
  QTimer::singleShot(1000, this, [this, result] {
    if (isMainScreen_ == result) return;  // another switch came in between
    QWidget* outgoing = result ? mainScreen : ResultScreen;
    QPropertyAnimation* fade = platform::ui::fadeWidget(outgoing, 0.0, 250);
    slides_->fadeOut = fade;
    connect(fade, &QPropertyAnimation::finished, outgoing, [this, outgoing, result] {
      if (isMainScreen_ == result) return;
      outgoing->hide();
      platform::ui::setWidgetOpacity(outgoing, 1.0);
    });
    SetToolBarBTNFor(result ? "Cscan" : "main");
  });
}

// --- folder list ---------------------------------------------------------------

void ClassicWindow::reloadFolderList() {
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
  std::sort(rows.rbegin(), rows.rend());
  auto& items = scanner_->mainArray;
  for (int r : rows)
    if (r >= 0 && r < static_cast<int>(items.size())) {
      items.erase(items.begin() + r);
      platform::ui::slideOutRow(foldersScrollview, foldersScrollview->visualItemRect(foldersScrollview->item(r)));
      delete foldersScrollview->takeItem(r);
    }
  QTimer::singleShot(200, this, [this] {
    SetToolBarBTNFor("main");
    reloadFolderList();  // every remove button carries its current row again
  });
}

void ClassicWindow::addItems(const std::vector<std::string>& paths, int row) {
  auto& items = scanner_->mainArray;
  std::vector<std::string> fresh;
  for (const auto& p : paths) {
    const std::string n = platform::absoluteNormalPath(p);
    if (std::find(items.begin(), items.end(), n) == items.end() &&
        std::find(fresh.begin(), fresh.end(), n) == fresh.end())
      fresh.push_back(n);
  }
  if (row < 0 || row > static_cast<int>(items.size())) row = static_cast<int>(items.size());
  items.insert(items.begin() + row, fresh.begin(), fresh.end());
  reloadFolderList();
  QTimer::singleShot(200, this, [this] { SetToolBarBTNFor("main"); });
}

void ClassicWindow::openPanelForAddFolder() {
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
  connect(dlg, &QFileDialog::accepted, this, [this, dlg] { addItems(dlg->chosen); });
  dlg->open();
}

namespace {
// The folder list's tint while a drag that it would take hovers over it.
void setDropHighlight(QListWidget* list, bool on) {
  if (list->property("dropHighlight").toBool() == on) return;
  list->setProperty("dropHighlight", on);
  QPalette pal = list->viewport()->palette();
  pal.setColor(QPalette::Base, on ? QColor::fromRgbF(0.27555555555555555f, 0.5725490196078431f, 0.7843137254901961f, 0.2f)
                                  : list->palette().color(QPalette::Base));
  list->viewport()->setPalette(pal);
  list->viewport()->update();
}
}  // namespace

bool ClassicWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == foldersScrollview->viewport()) {
    switch (e->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* d = static_cast<QDropEvent*>(e);
        const bool takes = !scanner_->isScanRunning() && d->mimeData()->hasUrls();
        if (takes) {
          d->setDropAction(Qt::CopyAction);
          d->accept();
        } else {
          d->ignore();
        }
        setDropHighlight(foldersScrollview, takes);
        return true;
      }
      case QEvent::DragLeave:
        setDropHighlight(foldersScrollview, false);
        return false;
      case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        setDropHighlight(foldersScrollview, false);
        if (scanner_->isScanRunning() || !d->mimeData()->hasUrls()) {
          d->ignore();
          return true;
        }
        DragedFileList.clear();
        for (const QUrl& u : d->mimeData()->urls())
          if (u.isLocalFile()) DragedFileList.push_back(pathOf(u.toLocalFile()));
        QListWidgetItem* at = foldersScrollview->itemAt(d->position().toPoint());
        const int row = at ? foldersScrollview->row(at) : static_cast<int>(scanner_->mainArray.size());
        d->acceptProposedAction();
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
      for (auto* it : foldersScrollview->selectedItems()) rows.push_back(foldersScrollview->row(it));
      if (!rows.empty()) removeFolderRows(rows);
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, e);
}

// --- scanning ------------------------------------------------------------------

void ClassicWindow::scanUserAdded() { scanner_->scanUserAdded(); }

void ClassicWindow::runOnMainThread(const std::function<void()>& step) {
  if (!mainThread_->call(step)) platform::logLine("the window is closing: a scan step is left undone");
}

void ClassicWindow::postToMainThread(std::function<void()> step) { mainThread_->post(std::move(step)); }

void ClassicWindow::setStatusButtonEnabled(bool on) { StatusWindowBTN->setEnabled(on); }
void ClassicWindow::startRefreshTimer() { refreshStatusTimer.start(); }
bool ClassicWindow::stopRefreshTimer() {
  const bool was = refreshStatusTimer.isActive();
  refreshStatusTimer.stop();
  return was;
}
void ClassicWindow::setFlo(bool on) { status_->setFlo(on); }
void ClassicWindow::setScanningAnimated() {
  // "Scanning." to "Scanning...." while the scan runs.
  auto* dots = new QTimer(this);
  auto step = std::make_shared<int>(0);
  auto tick = [this, dots, step] {
    if (!scanner_ || !scanner_->isScanRunning() || !refreshStatusTimer.isActive()) {
      dots->deleteLater();
      return;
    }
    bottomStatus->setText(tr("Scanning") + QString(1 + (*step)++ % 4, '.'));
  };
  connect(dots, &QTimer::timeout, this, tick);
  tick();
  dots->start(500);
}
void ClassicWindow::setINFIProcessBarShow(bool hidden) { status_->setINFIProcessBarShow(hidden); }
void ClassicWindow::setINFIProcessBarHide(bool hidden) { status_->setINFIProcessBarHide(hidden); }
void ClassicWindow::statusSet() { status_->set(); }
void ClassicWindow::closein() { status_->closein(); }
void ClassicWindow::folderListCleared() { reloadFolderList(); }

void ClassicWindow::scanFoundNothing(const std::string& statusLine) {
  isMainScreen_ = true;
  ResultScreen->hide();
  slides_->current = 0;
  slides_->place();
  QTimer::singleShot(1000, this, [this] { SetToolBarBTNFor("main"); });
  reloadFolderList();
  bottomStatus->setText(qs(statusLine));
  _scan->setEnabled(false);
  QTimer::singleShot(1000, this, [this] {
    _showDuplicate->setEnabled(false);
    StatusWindowBTN->setEnabled(true);
    // The scan button comes back for the listed items: a new scan needs no new list.
    _scan->setEnabled(!scanner_->mainArray.empty());
  });
  emit scanFinished(false);
}

void ClassicWindow::scanFoundGroups() {
  // The results wait behind Show Results, which the end of the scan enables.
  SetToolBarBTNFor("main");
  bottomStatus->setText(qs(model_.bottomStatusText()));
  emit scanFinished(true);
}

void ClassicWindow::setUserNotification(const std::string& title, const std::string& subtitle,
                                        const std::string& informativeText) {
  platform::ui::deliverNotification({title, subtitle, informativeText});
}

bool ClassicWindow::showsStartHint() const { return bottomStatus->text() == tr("Add or Drag Files and Folders"); }

void ClassicWindow::showStatusWindow() {
  // The popover tells of this window's scan: none while the start hint shows.
  if (showsStartHint()) return;
  status_->showPopup(StatusWindowBTN);
}

// --- photo libraries -------------------------------------------------------------

void ClassicWindow::ScanIphotoPictures() {
  if (PhotoLibPkg) PhotoLibPkg->deleteLater();
  auto* alert = new QDialog(this);
  PhotoLibPkg = alert;
  alert->setObjectName("PhotoLibPkg");
  alert->setWindowTitle(tr("Scan a Photo Library"));
  alert->setWindowModality(Qt::WindowModal);
  alert->setAttribute(Qt::WA_DeleteOnClose);
  auto* l = new QVBoxLayout(alert);
  l->setContentsMargins(22, 18, 22, 14);
  auto* row = new QHBoxLayout;
  auto* icon = new QLabel(alert);
  icon->setPixmap(resources::image("icn_photo").pixmap(56, 56));
  icon->setAlignment(Qt::AlignTop);
  row->addWidget(icon);
  auto* texts = new QVBoxLayout;
  auto* message = new QLabel(alert);
  message->setObjectName("messageText");
  QFont mf = message->font();
  mf.setBold(true);
  message->setFont(mf);
  auto* informative = new QLabel(alert);
  informative->setObjectName("informativeText");
  informative->setWordWrap(true);
  texts->addWidget(message);
  texts->addWidget(informative);
  auto* popup = new QComboBox(alert);
  popup->setObjectName("accessoryView");
  popup->addItems({kIPhotoLibraryItem, kNewPhotoAppLibraryItem});
  popup->setFixedWidth(300);
  texts->addWidget(popup);
  row->addLayout(texts, 1);
  l->addLayout(row);
  auto* buttons = new QDialogButtonBox(alert);
  QPushButton* select = buttons->addButton(tr("Select"), QDialogButtonBox::AcceptRole);
  select->setObjectName("Select");
  select->setDefault(true);
  buttons->addButton(tr("Close"), QDialogButtonBox::RejectRole)->setObjectName("Close");
  l->addWidget(buttons);
  // The libraries found on this system are named under their item's text.
  QStringList found;
  for (const std::string& lib : photoManagerLibraries()) found << platform::ui::displayPath(lib);
  auto chageAlertText = [message, informative, found](const QString& title) {
    if (auto t = classic::chageAlertText(title.toStdString())) {
      message->setText(qs(t->message));
      QString text = qs(t->informative);
      if (title == QLatin1String(kNewPhotoAppLibraryItem) && !found.isEmpty())
        text += QLatin1Char('\n') + tr("Found here: %1").arg(found.join(QStringLiteral(", ")));
      informative->setText(text);
    }
  };
  chageAlertText(popup->currentText());
  connect(popup, &QComboBox::currentTextChanged, alert, chageAlertText);
  connect(buttons, &QDialogButtonBox::accepted, alert, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, alert, &QDialog::reject);
  connect(alert, &QDialog::accepted, this, [this, popup] {
    if (popup->currentText() == QLatin1String(kIPhotoLibraryItem)) {
      if (auto lib = makeBookMarkURLAccessible(defaults_)) {
        iPhotoFolderURL = *lib;
        performiPhotoScan(iPhotoFolderURL);
      } else {
        iPhotoFolderURL.clear();
        QTimer::singleShot(0, this, [this] { openIPhotoPanel(); });
      }
    } else {
      QTimer::singleShot(0, this, [this] { openOtherLibraryPanel(); });
    }
  });
  alert->open();
}

namespace {
// The restricted panel offers the Pictures folder and what is in it, the
// photo managers' library folders, and the folders above that lead to them.
class IPhotoFilter : public QSortFilterProxyModel {
 public:
  IPhotoFilter(std::array<std::string, 3> folders, std::vector<std::string> libraries, QObject* parent)
      : QSortFilterProxyModel(parent), folders_(std::move(folders)), libraries_(std::move(libraries)) {}
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    auto* fs = qobject_cast<QFileSystemModel*>(sourceModel());
    if (!fs) return true;
    const QString path = fs->filePath(fs->index(row, 0, parent));
    const std::string p = pathOf(path);
    // Ancestors of the allowed folders stay so the panel can reach them.
    for (const auto& f : folders_)
      if (f.rfind(p, 0) == 0) return true;
    for (const auto& f : libraries_)
      if (f.rfind(p, 0) == 0) return true;
    return iPhotoPanelAccepts(p, folders_, libraries_);
  }

 private:
  std::array<std::string, 3> folders_;
  std::vector<std::string> libraries_;
};

// The panel names its accept button after what is selected ("Open" on a
// folder, which would only enter it); these panels choose folders too.
void keepChooseTitle(QFileDialog* dlg) {
  auto fix = [dlg] {
    if (auto* box = dlg->findChild<QDialogButtonBox*>())
      if (QPushButton* b = box->button(QDialogButtonBox::Open)) b->setText(QObject::tr("Choose"));
  };
  QObject::connect(dlg, &QFileDialog::currentChanged, dlg, [fix] { QTimer::singleShot(0, fix); });
  QObject::connect(dlg, &QFileDialog::directoryEntered, dlg, [fix] { QTimer::singleShot(0, fix); });
  fix();
}
}  // namespace

void ClassicWindow::openIPhotoPanel() {
  const std::string pictures = picturesFolder();
  const auto folders = iPhotoFolderpath(pictures);
  auto* dlg = new ItemsDialog(this, tr("Select Pictures Folder"));
  dlg->setObjectName("iPhotoPanel");
  dlg->setFileMode(QFileDialog::ExistingFile);
  dlg->setLabelText(QFileDialog::Accept, tr("Choose"));
  const std::vector<std::string> libraries = photoManagerLibraries();
  dlg->setProxyModel(new IPhotoFilter(folders, libraries, dlg));
  dlg->setDirectory(shown(folders[0]));
  keepChooseTitle(dlg);
  dlg->validate = [folders, libraries](const std::string& p) { return iPhotoPanelAccepts(p, folders, libraries); };
  connect(dlg, &QFileDialog::accepted, this, [this, dlg] {
    const std::string chosen = dlg->chosen.front();
    iPhotoFolderURL = chosen;
    storeIPhotoBookmark(defaults_, chosen);
    performiPhotoScan(chosen);
  });
  dlg->open();
}

void ClassicWindow::openOtherLibraryPanel() {
  auto* dlg = new ItemsDialog(this, tr("Select Pictures Folder"));
  dlg->setObjectName("otherLibraryPanel");
  dlg->setFileMode(QFileDialog::ExistingFile);  // one library at a time, as in the iPhoto panel
  dlg->setLabelText(QFileDialog::Accept, tr("Choose"));
  const std::vector<std::string> libraries = photoManagerLibraries();
  dlg->setDirectory(shown(libraries.empty() ? picturesFolder() : platform::stringByDeletingLastPathComponent(libraries[0])));
  keepChooseTitle(dlg);
  connect(dlg, &QFileDialog::accepted, this, [this, dlg] {
    scanner_->PhotoDir = dlg->chosen;
    QTimer::singleShot(200, this, [this] {
      if (scanner_->PhotoDir.empty()) return;
      scanner_->photoScan = true;
      scanner_->scanStart();
    });
  });
  dlg->open();
}

void ClassicWindow::performiPhotoScan(const std::string& library) {
  if (::access(library.c_str(), R_OK) != 0) {
    platform::logLine("not availble");
    return;
  }
  scanner_->PhotoDir.push_back(library);
  scanner_->photoScan = true;
  scanner_->scanStart();
}

// --- result screen -----------------------------------------------------------

void ClassicWindow::showDuplicatelist() {
  _Add->setEnabled(false);
  if (state_.duplicateMainArray.empty()) return;
  setViewsFor("Result");
  model_.setBottomStatus();
  QTimer::singleShot(980, this, [this] {
    model_.FilterItemList();
    reloadTypeList();
    reloadGroups();
    if (!state_.duplicateDisplayArray.empty()) {
      baseFileList->setCurrentIndex(groupModel_->index(static_cast<int>(model_.ReloadRow)));
      model_.selectGroupRow(model_.ReloadRow);
    }
  });
}

void ClassicWindow::reloadTypeList() {
  QSignalBlocker block(tableItemlist);
  tableItemlist->clear();
  for (int row = 0; row < static_cast<int>(model_.filterSegmentItem.size()); ++row) {
    auto* item = new QListWidgetItem(tableItemlist);
    item->setSizeHint(QSize(116, 32));
    tableItemlist->setItemWidget(item, nullptr);
    reloadTypeRow(row);
  }
  tableItemlist->setCurrentRow(static_cast<int>(model_.ReloadRowMain));
}

// mainTypeCell: icon, kind name, size line, count badge.
class mainTypeCell : public QWidget {
 public:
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
    h->addSpacing(badgeW);
    setToolTip(QString::fromUtf8(f.sizeText));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintBadge(p, QRectF(width() - 8 - badgeW, (height() - 18) / 2.0, badgeW, 18), sizeStr, current);
  }
};

void ClassicWindow::reloadTypeRow(int64_t row) {
  if (row < 0 || row >= tableItemlist->count()) return;
  auto* item = tableItemlist->item(static_cast<int>(row));
  const std::string& kind = model_.filterSegmentItem[static_cast<size_t>(row)];
  const bool current = row == model_.ReloadRowMain;
  auto* cell = new mainTypeCell(kindIcon(kind, current), qs(kind), model_.typeRowFigures(row), current, nullptr);
  cell->setObjectName(QString("mainTypeCellid%1").arg(row));
  tableItemlist->setItemWidget(item, cell);
}

void ClassicWindow::reloadGroups() {
  groupModel_->reset();
  if (model_.currentGroup())
    baseFileList->selectionModel()->setCurrentIndex(groupModel_->index(static_cast<int>(model_.ReloadRow)),
                                                    QItemSelectionModel::ClearAndSelect);
}
void ClassicWindow::scrollGroupsToTop() { baseFileList->scrollToTop(); }
void ClassicWindow::reloadGroupRow(int64_t row) { groupModel_->rowChanged(static_cast<int>(row)); }
void ClassicWindow::selectGroupRowInTable(int64_t row) {
  QSignalBlocker block(baseFileList->selectionModel());
  baseFileList->selectionModel()->setCurrentIndex(groupModel_->index(static_cast<int>(row)),
                                                  QItemSelectionModel::ClearAndSelect);
}

void ClassicWindow::reloadEntries() {
  QSignalBlocker block(duplicateFileList);
  duplicateFileList->clear();
  auto g = model_.currentGroup();
  if (!g) {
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
    std::replace(p.begin(), p.end(), '%', '_');
    auto* bar = new pathDisplay(cell);
    bar->setObjectName("pathControl121");
    bar->setProperty("tag", 121);
    bar->setPath(p);
    if (url(*e) == g->original)
      bar->setBoldBlack();
    else
      bar->setBlack();
    connect(bar, &pathDisplay::clicked, this, [this, row] { duplicateFileList->setCurrentRow(row); });
    v->addWidget(bar);
    h->addLayout(v, 1);
    auto* look = new QToolButton(cell);
    look->setObjectName("seeInQuickLook");
    look->setIcon(resources::image("NSQuickLookTemplate"));
    look->setAutoRaise(true);
    look->setProperty("tag", row + 12);
    look->setToolTip(tr("Preview"));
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
  dontShowAgain = suppress->isChecked();
  return ok;
}

void ClassicWindow::AddAllInDuplicateList() {
  if (isMainScreen_ || state_.duplicateDisplayArray.empty()) return;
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
  model_.selRowRightClick = item ? duplicateFileList->row(item) : -1;
  auto g = model_.currentGroup();
  if (!item || !g) return;
  const auto& e = g->listAll[static_cast<size_t>(model_.selRowRightClick)];
  QMenu menu(this);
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

// --- menus --------------------------------------------------------------------

bool ClassicWindow::validateMenuItem(int tag, bool isSetAsOriginal) const {
  switch (tag) {
    case 100:
    case 200:
    case 300: return true;
    case 10: return ResetNewScanBTN->isEnabled();
    case 11: return isMainScreen_ && _Add->isEnabled();
    case 12: return _scan->isEnabled();
    case 13: return _iPhoto->isEnabled();
    case 14: return !showsStartHint();
    case 20:
      if (isMainScreen_ || Select_Duplicate_->text() != tr("Select All")) return false;
      break;  // then the context rule
    case 21:
      // The select button keeps its title; deselecting makes sense once
      // something is selected.
      return !isMainScreen_ && !state_.duplicateSelectedArray.empty();
    case 22: return !isMainScreen_ && _Remove->isEnabled();
    case 23: return !isMainScreen_ && _searchALL->isEnabled();
    default: break;
  }
  if (model_.selRowRightClick < 0) return false;
  if (!isSetAsOriginal) return true;
  auto g = model_.currentGroup();
  if (!g || model_.selRowRightClick >= static_cast<int64_t>(g->listAll.size())) return false;
  return g->listAll[static_cast<size_t>(model_.selRowRightClick)]->urlFile != g->original;
}

std::string ClassicWindow::classicSizeText() const { return review::plainSizeString(model_.DuplicateWastedSpace()); }
int64_t ClassicWindow::classicDuplicateCount() const { return model_.totalDuplicateCountFolder(); }

void ClassicWindow::Findfile() {
  if (isMainScreen_) return;
  _searchALL->setFocus(Qt::ShortcutFocusReason);
  _searchALL->selectAll();
}

// --- new scan, removal, completion -------------------------------------------

void ClassicWindow::NewScanBack() {
  scanner_->mainArray.clear();
  reloadFolderList();
  model_.clearResults();
  {
    QSignalBlocker block(_searchALL);
    _searchALL->clear();
  }
  model_.searchText.clear();
  setViewsFor("Main");
  SetToolBarBTNFor("main");
  if (deleteingWindow) deleteingWindow->close();
}

void ClassicWindow::ShowSelected() {
  if (state_.duplicateSelectedArray.empty()) return;
  if (auto* running = qobject_cast<DeletingPanel*>(deleteingWindow.data()); running && running->isRemoving()) return;
  if (deleteingWindow) deleteingWindow->deleteLater();
  auto* panel = new DeletingPanel(state_, *remover_, this);
  panel->staysOpenAfterRemoval = true;  // the completion panel comes over it
  deleteingWindow = panel;
  panel->open();
}

void ClassicWindow::endSheet() {
  if (!removalPending_) {
    removalPending_ = true;
    QTimer::singleShot(0, this, &ClassicWindow::afterRemoval);
  }
}

void ClassicWindow::allDuplicatesRemoved() {
  allRemoved_ = true;
  rebuildDisplayList();
}

void ClassicWindow::rebuildDisplayList() {
  model_.ReloadRow = std::min<int64_t>(model_.ReloadRow, std::max<int64_t>(0, int64_t(state_.duplicateMainArray.size()) - 1));
  model_.FilterItemList();
  reloadTypeList();
  reloadGroups();
  reloadEntries();
  model_.setBottomStatus();
  endSheet();
}

void ClassicWindow::setToolbarState(int state) { setRemoveEnabled(state == 6); }

void ClassicWindow::afterRemoval() {
  removalPending_ = false;
  const bool allGone = allRemoved_;
  allRemoved_ = false;
  // Cancelling the review window ends it the same way: outcomes already
  // shown belong to an earlier run.
  const auto& outcomes = remover_->outcomes();
  const void* fingerprint = outcomes.empty() ? nullptr : outcomes.front().copy.get();
  if (fingerprint == shownOutcomes_) {
    if (deleteingWindow) deleteingWindow->close();
    return;
  }
  shownOutcomes_ = fingerprint;
  int64_t n = 0, bytes = 0;
  for (const auto& o : outcomes)
    if (o.removed && o.copy) {
      ++n;
      bytes += FileSize(*o.copy);
    }
  if (n > 0) {
    // The completion panel tells what really left the disk.
    QWidget* over = deleteingWindow && deleteingWindow->isVisible() ? deleteingWindow.data() : this;
    if (congo_) congo_->deleteLater();
    congo_ = new congoPanel(n, bytes, &defaults_, over);
    connect(congo_, &congoPanel::okChosen, this, [this] {
      closeCongoWindow();
      NewScanBack();
    });
    connect(congo_, &congoPanel::rescanChosen, this, [this] {
      closeCongoWindow();
      rescan();
    });
    // Escape closes it the same way, review window included.
    connect(congo_, &QDialog::rejected, this, &ClassicWindow::closeCongoWindow);
    congo_->open();
    return;
  }
  if (deleteingWindow) deleteingWindow->close();
  if (allGone) removal::showAllRemovedAlert(this);
}

void ClassicWindow::closeCongoWindow() {
  state_.duplicateSelectedArray.clear();
  if (congo_) {
    congo_->done(-1000);
    congo_->deleteLater();
  }
  QTimer::singleShot(200, this, [this] {
    if (deleteingWindow) deleteingWindow->close();
  });
}

void ClassicWindow::rescan() {
  setViewsFor("Main");
  SetToolBarBTNFor("main");
  QTimer::singleShot(1000, this, [this] { scanner_->scanStart(); });
}

}  // namespace classic::ui
