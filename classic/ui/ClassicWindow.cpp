/*
 * Builds the main window of the duplicate finder and steers it through listing, scanning,
 * reviewing and removing. Two screens sit side by side in a sliding container, and isMainScreen_
 * says which one is meant to be in front, even while the slide still runs. The scanner, the
 * remover and the list model work on one shared state_ and report back through this window's
 * methods, which update the widgets. Screen changes are spread over timers, so delayed steps test
 * the current state again before they act. After a removal, the callbacks are gathered into one
 * pass that decides which closing panel to show.
 */
#include "classic/ui/ClassicWindow.h"

#include <QActionGroup>
#include <QStackedLayout>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "classic/ui/ClassicGroupList.h"
#include "classic/ui/ClassicSlideContainer.h"
#include "classic/ui/ClassicWindowParts.h"
#include "classic/ui/CongoPanel.h"
#include "classic/ui/PathDisplay.h"
#include "classic/ui/QuickLookWindow.h"
#include "classic/ui/StatusWindow.h"
#include "platform/Log.h"
#include "platform/ui/FileActions.h"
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
using namespace parts;

// --- construction ---------------------------------------------------------------

ClassicWindow::ClassicWindow(engine::ScanSettings& settings, platform::UserDefaults& defaults, QWidget* parent)
    : QMainWindow(parent), settings_(settings), defaults_(defaults), model_(state_, defaults, *this) {
  setObjectName("ClassicWindow");
  setWindowTitle(tr("Twinsweep Classic"));
  // The scheduler is made before the scanner, which is given a reference to it. The scanner in
  // turn must exist before the first SetToolBarBTNFor, which reads its mainArray.
  scheduler_ = std::make_unique<review::GuiScheduler>(this);
  mainThread_ = new platform::ui::MainThread(this);
  scanner_ = std::make_unique<ClassicScanner>(settings_, defaults_, state_, model_, *this, *scheduler_);
  remover_ = std::make_unique<removal::Remover>(state_, *this);

  status_ = new StatusWindow(state_.counters, this);
  quickLook_ = new QuickLookWindow(this);
  // Only the interval is set here. The timer runs between startRefreshTimer and stopRefreshTimer,
  // and each tick has the status window refresh itself while a scan changes the counters.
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
  // Hidden explicitly, since a child would otherwise appear together with its parent. slideTo also
  // uses the hidden state to decide that a screen fades in from nothing.
  ResultScreen->hide();
  setCentralWidget(slides_);

  bottomStatus = new QLabel(this);
  bottomStatus->setObjectName("bottomStatus");
  bottomStatus->setAlignment(Qt::AlignCenter);
  statusBar()->addWidget(bottomStatus, 1);
  statusBar()->setSizeGripEnabled(true);

  setMinimumSize(860, 560);
  resize(1180, 720);
  // Has to come after the toolbar, both screens and bottomStatus are built, as it writes to
  // widgets of each. With nothing listed yet, it shows the start hint.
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
  // From here on a step passed to runOnMainThread is refused instead of waited for, which lets the
  // scanner's thread come to its end.
  mainThread_->close();
  // Destroyed by hand while state_, model_ and the scheduler, which it refers to, still exist.
  scanner_.reset();
}

congoPanel* ClassicWindow::completionPanel() const { return congo_; }
QDialog* ClassicWindow::photoLibraryAlert() const { return PhotoLibPkg; }
QWidget* ClassicWindow::reviewWindow() const { return deleteingWindow; }

void ClassicWindow::closeEvent(QCloseEvent* e) {
  // The helper windows go first so that they do not stay on screen without their main window.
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
  // The expanding spacer takes the free width and pushes New Scan and Status to the right end of
  // the bar.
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
  // StackAll keeps both widgets visible in the same place, so the hint can lie over the folder
  // list. The default mode would show only one of them.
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
      // The cells are widgets of their own, so the list's highlight does not recolour their
      // labels. Rows without a cell are skipped.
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
  // The hint covers the list, so mouse events must pass through it to reach the rows beneath.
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
      // The row is checked again because the kinds may have become fewer between the signal and
      // this delayed call.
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
  // The index into sortMenuTitles is also the number given to SortItemList, so reordering the
  // titles changes what the entries do. Title 0 is left out, and an empty title becomes a
  // separator that still uses up its number.
  for (int i = 1; i < static_cast<int>(titles.size()); ++i) {
    if (titles[static_cast<size_t>(i)].empty()) {
      sortMenu->addSeparator();
      continue;
    }
    QAction* a = sortMenu->addAction(qs(titles[static_cast<size_t>(i)]));
    a->setCheckable(true);
    // Entries 1 to 5 go into the key group and later ones into the order group. Each group is
    // exclusive by default, so one key and one direction can be ticked side by side.
    a->setData(i);
    (i < 6 ? keys : order)->addAction(a);
    // Ticks the default direction only. setChecked does not emit triggered, so no sort runs while
    // the screen is being built.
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
  // This rule acts in a callback once a folder is chosen, so it does its own refresh and does not
  // rely on the one after the menu in AddAllInDuplicateList.
  select_menu->addAction(tr("Keep copies in folder…"), this, [this] {
    review::chooseKeepFolder(this, [this](const std::string& folder) {
      model_.keepInFoldersAction({folder});
      model_.refreshAfterWholeListRule();
      reloadEntries();
    });
  })->setObjectName("keepInFolder");
  // The menu is not attached with setMenu but opened by AddAllInDuplicateList, which needs to run
  // code after it closes.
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
  // The model must be set before the connections to selectionModel() below, since setModel gives
  // the view a new selection model.
  baseFileList->setModel(groupModel_);
  baseFileList->setItemDelegate(new GroupDelegate(*groupModel_, baseFileList));
  baseFileList->setUniformItemSizes(true);
  baseFileList->setFrameShape(QFrame::NoFrame);
  baseFileList->setMinimumWidth(260);
  baseFileList->installEventFilter(this);
  // The cache is shared and can outlive this window; with the viewport as receiver, the connection
  // ends with it. A finished thumbnail repaints the whole visible list, not just its row.
  connect(&platform::ui::ThumbnailCache::shared(), &platform::ui::ThumbnailCache::thumbnailReady, baseFileList->viewport(),
          qOverload<>(&QWidget::update));
  // A press also counts on the row that is already current, for which currentChanged is not
  // emitted.
  connect(baseFileList, &QListView::pressed, this, [this](const QModelIndex& i) { model_.selectGroupRow(i.row()); });
  connect(baseFileList->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& i) {
            // Covers moves without the mouse, such as arrow keys. The comparison with ReloadRow
            // keeps rows set by reloadGroups from coming back as new choices.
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
  // The button's position is its id and goes to SegmentKeepAction unchanged, so the order of segs
  // must match what that method expects: id 2, for instance, is Keep Newest.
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
    // The row is -1 when the list has no current row, and then the preview is left alone.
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
  // The indexes follow the order in which the panes were given to the splitter: type list, groups,
  // then entries with preview. The type list has factor 0, so extra width goes to the other two.
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  split->setStretchFactor(2, 2);
  return screen;
}

// --- toolbar states and screens --------------------------------------------------

void ClassicWindow::SetToolBarBTNFor(const std::string& state) {
  // Both flags are read from the data at the moment of the call, so lists must be changed before
  // this is called. A state name other than the three below changes nothing.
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
    // Taken from the selection and not simply switched on, since the result screen can open with
    // nothing selected.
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
    // The hint over the list and the hint in the status line both depend on listed. While a scan
    // runs, or when groups exist, the status line of a non-empty list is left untouched, so
    // progress or result text survives.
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
  // The buttons are off during the change and come back through SetToolBarBTNFor about a second
  // later, unless the caller sets the toolbar sooner.
  for (auto* b : {_showDuplicate, _scan, _Add, _iPhoto, _Remove}) b->setEnabled(false);
  const bool result = screen == "Result";
  isMainScreen_ = !result;
  slides_->slideTo(result ? 1 : 0);
  if (!result) reloadFolderList();
  // The 1000 ms cover the 700 ms slide plus a pause. Only then does the screen left behind fade
  // for 250 ms, so it is hidden after about 1250 ms.
  QTimer::singleShot(1000, this, [this, result] {
    if (isMainScreen_ == result) return;  // another switch came in between
    QWidget* outgoing = result ? mainScreen : ResultScreen;
    QPropertyAnimation* fade = platform::ui::fadeWidget(outgoing, 0.0, 250);
    // Kept so that slideTo can stop the fade when the user switches back during it. An animation
    // stopped before its end does not emit finished, so the screen is then not hidden by the
    // handler below.
    slides_->fadeOut = fade;
    connect(fade, &QPropertyAnimation::finished, outgoing, [this, outgoing, result] {
      if (isMainScreen_ == result) return;
      outgoing->hide();
      // Opacity is restored only after hiding, so the screen does not flash up again at full
      // strength.
      platform::ui::setWidgetOpacity(outgoing, 1.0);
    });
    SetToolBarBTNFor(result ? "Cscan" : "main");
  });
}

// --- scanning ------------------------------------------------------------------

void ClassicWindow::scanUserAdded() { scanner_->scanUserAdded(); }

void ClassicWindow::runOnMainThread(const std::function<void()>& step) {
  // call returns false when the window is closing and the step was not run. The scan thread gets
  // no error back, only the log tells of it.
  if (!mainThread_->call(step)) platform::logLine("the window is closing: a scan step is left undone");
}

void ClassicWindow::postToMainThread(std::function<void()> step) { mainThread_->post(std::move(step)); }

void ClassicWindow::setStatusButtonEnabled(bool on) { StatusWindowBTN->setEnabled(on); }
void ClassicWindow::startRefreshTimer() { refreshStatusTimer.start(); }
bool ClassicWindow::stopRefreshTimer() {
  // The state is read before stopping, so the caller learns whether this call was the one that
  // ended the refresh.
  const bool was = refreshStatusTimer.isActive();
  refreshStatusTimer.stop();
  return was;
}
void ClassicWindow::setFlo(bool on) { status_->setFlo(on); }
void ClassicWindow::setScanningAnimated() {
  // "Scanning." to "Scanning...." while the scan runs.
  auto* dots = new QTimer(this);
  // Shared between the copies of tick: the connection holds one and the direct call below uses
  // another, and both must count on together.
  auto step = std::make_shared<int>(0);
  auto tick = [this, dots, step] {
    // The animation ends itself once the scan or the refresh timer has stopped. For the same
    // reason startRefreshTimer has to come first; otherwise the very first tick already deletes
    // the timer.
    if (!scanner_ || !scanner_->isScanRunning() || !refreshStatusTimer.isActive()) {
      dots->deleteLater();
      return;
    }
    // The count runs 1, 2, 3, 4 and starts over: step 3 gives 1 + 3 = 4 dots, step 4 gives 1 + 0 =
    // 1.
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
  // The main screen is put in place directly, without a slide. The flag, the container's current
  // index and the geometry are set together, because a later resize places the screens by that
  // index.
  isMainScreen_ = true;
  ResultScreen->hide();
  slides_->current = 0;
  slides_->place();
  QTimer::singleShot(1000, this, [this] { SetToolBarBTNFor("main"); });
  reloadFolderList();
  bottomStatus->setText(qs(statusLine));
  _scan->setEnabled(false);
  // Started after the timer above with the same delay, so it has the last word. The main state
  // switches Status off when there are no groups, while here it must stay usable after an empty
  // scan.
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
  // Written after SetToolBarBTNFor, which may put its own text into the status line.
  bottomStatus->setText(qs(model_.bottomStatusText()));
  emit scanFinished(true);
}

void ClassicWindow::setUserNotification(const std::string& title, const std::string& subtitle,
                                        const std::string& informativeText) {
  platform::ui::deliverNotification({title, subtitle, informativeText});
}

// The displayed text itself serves as the state, so this string must stay the same as the one
// SetToolBarBTNFor writes. If they differ, the status window could open before any scan.
bool ClassicWindow::showsStartHint() const { return bottomStatus->text() == tr("Add or Drag Files and Folders"); }

void ClassicWindow::showStatusWindow() {
  // The popover tells of this window's scan: none while the start hint shows.
  if (showsStartHint()) return;
  status_->showPopup(StatusWindowBTN);
}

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
      // Offered only on the result screen. The break leads on to the right-click rule below, so a
      // row must have been right-clicked as well.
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
  // selRowRightClick is -1 when the last right click hit no row, and then the entry actions have
  // nothing to act on.
  if (model_.selRowRightClick < 0) return false;
  if (!isSetAsOriginal) return true;
  auto g = model_.currentGroup();
  // The remembered row may be older than the current group, so it is checked against the present
  // length before it is used as an index.
  if (!g || model_.selRowRightClick >= static_cast<int64_t>(g->listAll.size())) return false;
  return g->listAll[static_cast<size_t>(model_.selRowRightClick)]->urlFile != g->original;
}

std::string ClassicWindow::classicSizeText() const { return review::plainSizeString(model_.DuplicateWastedSpace()); }
int64_t ClassicWindow::classicDuplicateCount() const { return model_.totalDuplicateCountFolder(); }

void ClassicWindow::Findfile() {
  if (isMainScreen_) return;
  // Selecting the old text along with the focus lets the next typing replace it.
  _searchALL->setFocus(Qt::ShortcutFocusReason);
  _searchALL->selectAll();
}

// --- new scan, removal, completion -------------------------------------------

void ClassicWindow::NewScanBack() {
  // The list is emptied before the toolbar is set, because SetToolBarBTNFor reads it: with no
  // items, Scan and New Scan go off and the start hint returns.
  scanner_->mainArray.clear();
  reloadFolderList();
  model_.clearResults();
  {
    // Clearing the field would otherwise emit textChanged and start a filter run on results just
    // cleared. As the model hears nothing of it, its searchText is cleared separately below.
    QSignalBlocker block(_searchALL);
    _searchALL->clear();
  }
  model_.searchText.clear();
  setViewsFor("Main");
  // Sets the toolbar at once, so Add is usable during the slide. The timer in setViewsFor does the
  // same again a second later.
  SetToolBarBTNFor("main");
  if (deleteingWindow) deleteingWindow->close();
}

void ClassicWindow::ShowSelected() {
  if (state_.duplicateSelectedArray.empty()) return;
  // A panel that is still removing files is kept, and the click has no effect. Any other old panel
  // is replaced, so the new one starts from the present selection.
  if (auto* running = qobject_cast<DeletingPanel*>(deleteingWindow.data()); running && running->isRemoving()) return;
  if (deleteingWindow) deleteingWindow->deleteLater();
  auto* panel = new DeletingPanel(state_, *remover_, this);
  panel->staysOpenAfterRemoval = true;  // the completion panel comes over it
  deleteingWindow = panel;
  panel->open();
}

void ClassicWindow::endSheet() {
  // Several callbacks can ask for the end of one removal. The flag merges them into a single
  // afterRemoval, which runs only when control is back in the event loop.
  if (!removalPending_) {
    removalPending_ = true;
    QTimer::singleShot(0, this, &ClassicWindow::afterRemoval);
  }
}

void ClassicWindow::allDuplicatesRemoved() {
  // Set before rebuildDisplayList, which schedules afterRemoval; that pass reads the flag and
  // resets it.
  allRemoved_ = true;
  rebuildDisplayList();
}

void ClassicWindow::rebuildDisplayList() {
  // Keeps the current group within what is left: with row 4 and three groups remaining, min(4, 2)
  // gives 2. With no groups, max(0, -1) gives 0, so the row does not become negative.
  model_.ReloadRow = std::min<int64_t>(model_.ReloadRow, std::max<int64_t>(0, int64_t(state_.duplicateMainArray.size()) - 1));
  model_.FilterItemList();
  reloadTypeList();
  reloadGroups();
  reloadEntries();
  model_.setBottomStatus();
  endSheet();
}

// Only state 6 switches Remove on. Every other value switches it off, as far as setRemoveEnabled
// lets it through.
void ClassicWindow::setToolbarState(int state) { setRemoveEnabled(state == 6); }

void ClassicWindow::afterRemoval() {
  removalPending_ = false;
  // Copied and reset before the early returns below, so the flag cannot carry over into the next
  // removal.
  const bool allGone = allRemoved_;
  allRemoved_ = false;
  // Cancelling the review window ends it the same way: outcomes already
  // shown belong to an earlier run.
  const auto& outcomes = remover_->outcomes();
  // The address of the first outcome's copy stands for the whole run. It is only compared with the
  // last one shown and never followed, and an empty run counts as null.
  const void* fingerprint = outcomes.empty() ? nullptr : outcomes.front().copy.get();
  if (fingerprint == shownOutcomes_) {
    if (deleteingWindow) deleteingWindow->close();
    return;
  }
  shownOutcomes_ = fingerprint;
  int64_t n = 0, bytes = 0;
  for (const auto& o : outcomes)
    if (o.removed() && o.copy) {
      // Failed outcomes are left out: of three outcomes with one failure, n becomes 2 and bytes
      // adds up those two sizes.
      ++n;
      bytes += FileSize(*o.copy);
    }
  if (n > 0) {
    // The completion panel tells what really left the disk.
    QWidget* over = deleteingWindow && deleteingWindow->isVisible() ? deleteingWindow.data() : this;
    if (congo_) congo_->deleteLater();
    // Its parent is the review window while that is visible, so the panel appears above it;
    // otherwise it belongs to the main window.
    congo_ = new congoPanel(n, bytes, &defaults_, over);
    // The panel is closed before NewScanBack runs, because closeCongoWindow clears the selection
    // while the results are still there.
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
  // Reached only when no copy was counted as removed, so this alert and the completion panel do
  // not appear together.
  if (allGone) removal::showAllRemovedAlert(this);
}

void ClassicWindow::closeCongoWindow() {
  // Cleared for every way of closing the panel, so ShowSelected finds nothing to open until
  // something is selected again.
  state_.duplicateSelectedArray.clear();
  if (congo_) {
    // The code -1000 is neither Accepted nor Rejected, so done does not emit rejected. With
    // Rejected, the connection made in afterRemoval would call this method again from within
    // itself.
    congo_->done(-1000);
    congo_->deleteLater();
  }
  // The review window follows 200 ms after the panel. The pointer is tested when the timer fires,
  // since the window may be gone by then.
  QTimer::singleShot(200, this, [this] {
    if (deleteingWindow) deleteingWindow->close();
  });
}

void ClassicWindow::rescan() {
  // Unlike NewScanBack, this keeps mainArray, so the same items are scanned again without being
  // added anew.
  setViewsFor("Main");
  SetToolBarBTNFor("main");
  // Waits until the slide is over. The equal timer in setViewsFor was started earlier, so its
  // toolbar update comes before scanStart and does not overwrite what the scan sets.
  QTimer::singleShot(1000, this, [this] { scanner_->scanStart(); });
}

}  // namespace classic::ui
