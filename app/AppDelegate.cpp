/*
 * Builds the application's core objects, main window and toolbar, and takes them down again.
 * launch creates the window with its three stacked screens, sets the starting state, then centres
 * and shows it. The scan engine and the remover are given this object as their host, so it both
 * starts their work and receives their callbacks. Scan steps reach the GUI thread through
 * mainThread_, which dictates the order in shutdown: ask the scan to stop, close the queue, wait
 * for the thread, then run what is left. That must happen while the windows and members still
 * exist.
 */
#include "app/AppDelegate.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolBar>
#include <QWindow>

#include "app/MainWindow.h"
#include "app/RatingPrompt.h"
#include "app/UndoAction.h"
#include "app/ResultsFileActions.h"
#include "app/mainView.h"
#include "app/progressView.h"
#include "app/toolBarView.h"
#include "platform/ui/MainThread.h"
#include "resources/Images.h"
#include "review/KeepRules.h"
#include "review/SizeFormat.h"
#include "review/StatusText.h"

#include "app/preferences/PreferenceWindow.h"
#include "classic/ui/ClassicWindow.h"
#include "removal/ui/AllRemovedAlert.h"
#include "removal/ui/DeletingPanel.h"
#include "removal/ui/RemovalSummarySheet.h"
#include "review/ui/GuiScheduler.h"
#include "review/ui/ResultsNotes.h"
#include "review/ui/resultView.h"

namespace {

AppDelegate* sharedInstance = nullptr;

}  // namespace

AppDelegate::AppDelegate(std::unique_ptr<platform::UserDefaults> defaults, QObject* parent)
    : QObject(parent), defaults_(std::move(defaults)) {
  engine_ = std::make_unique<engine::ScanEngine>(settings_, *defaults_, state_, *this);
  // Must come before the result list, whose constructor is handed the object scheduler_ points to.
  scheduler_ = std::make_unique<review::GuiScheduler>(this);
  mainThread_ = new platform::ui::MainThread(this);
  resultList_ = std::make_unique<review::ResultList>(state_, *scheduler_);
  resultList_->useDefaults(*defaults_);
  remover_ = std::make_unique<removal::Remover>(state_, *this);
  scanTimer_ = new QTimer(this);
  // Both timers are created stopped: StartScan starts them and stopTimers halts them.
  scanTimer_->setInterval(500);
  connect(scanTimer_, &QTimer::timeout, this, &AppDelegate::setScanningAnimated);
  refreshStatusTimer_ = new QTimer(this);
  refreshStatusTimer_->setInterval(10);
  connect(refreshStatusTimer_, &QTimer::timeout, this, &AppDelegate::setProgressData);
  sharedInstance = this;
}

AppDelegate::~AppDelegate() {
  // Joins the scan thread while the members it works on still exist. After a normal close this
  // second call returns at once.
  shutdown();
  // The classic window has no parent, so it is deleted here. Both pointers are QPointers and read
  // null if the window has already gone, which makes the delete a no-op.
  delete classicWindow_.data();
  delete window_.data();
  // A later controller may have replaced the pointer, and its registration must stay.
  if (sharedInstance == this) sharedInstance = nullptr;
}

AppDelegate* AppDelegate::shared() { return sharedInstance; }

// --- start-up ---

void AppDelegate::applicationWillFinishLaunching() {
  window_ = new MainWindow;
  window_->setWindowIcon(resources::appIcon());
  connect(window_, &MainWindow::closed, this, [this] {
    // The scan thread has ended before the event loop is told to quit.
    shutdown();
    QCoreApplication::quit();
  });

  containtView_ = new QStackedWidget(window_);
  containtView_->setObjectName("containtView");
  mainViewObj_ = new mainView(this, containtView_);
  progressViewObj_ = new progressView(containtView_);
  connect(progressViewObj_, &progressView::cancelRequested, this, &AppDelegate::cancelScan);
  auto* results = new review::resultView(*resultList_, containtView_);
  resultViewObj_ = results;
  resultViewObj_->setObjectName("resultView");
  resultList_->setObserver(results);
  connect(results, &review::resultView::toolbarStateChanged, this, &AppDelegate::makeToolbarItem);
  connect(static_cast<review::resultView*>(resultViewObj_)->notes, &review::ResultsNotes::openPreferences, this,
          &AppDelegate::PreferencesbtnAction);
  // The order of adding gives the pages indexes 0, 1 and 2: folder list, progress, results.
  // typewindow counts the screens the same way.
  containtView_->addWidget(mainViewObj_);
  containtView_->addWidget(progressViewObj_);
  containtView_->addWidget(resultViewObj_);
  window_->setCentralWidget(containtView_);

  // Back, the status area and Next; each button sits in an item of its own
  // whose size the toolbar state sets.
  auto* toolbar = window_->addToolBar(tr("Toolbar"));
  toolbar->setObjectName("mainToolbar");
  toolbar->setMovable(false);
  toolbar->setFloatable(false);
  // Takes the toolbar out of the main window's context menu, where the user could otherwise hide
  // Back and Next.
  toolbar->toggleViewAction()->setVisible(false);
  toolbar->setStyleSheet(
      "QToolBar#mainToolbar { border: none; border-bottom: 1px solid #d6dade; padding: 4px 8px;"
      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f7f8fa, stop:1 #eceef1); }");
  backItem_ = new QWidget;
  backItem_->setObjectName("backItem");
  backButton_ = new QPushButton(backItem_);
  backButton_->setObjectName("backButton");
  nextItem_ = new QWidget;
  nextItem_->setObjectName("nextItem");
  nextButton_ = new QPushButton(nextItem_);
  nextButton_->setObjectName("nextButton");
  for (auto* b : {backButton_, nextButton_}) {
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
  }
  connect(backButton_, &QPushButton::clicked, this, &AppDelegate::backButtonAction_toolbar);
  connect(nextButton_, &QPushButton::clicked, this, &AppDelegate::nextButtonAction_toolbar);
  toolBarViewObj_ = new toolBarView;
  // Two expanding spacers share the spare width on both sides of the status area, holding Back and
  // Next at the edges.
  auto spacer = [] {
    auto* s = new QWidget;
    s->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return s;
  };
  toolbar->addWidget(backItem_);
  toolbar->addWidget(spacer());
  toolbar->addWidget(toolBarViewObj_);
  toolbar->addWidget(spacer());
  toolbar->addWidget(nextItem_);

  // Return stands for Next while the list is ready (toolbar state 1).
  returnKey_ = new QShortcut(QKeySequence(Qt::Key_Return), window_);
  // Qt tells the main Return key from the keypad's Enter, so each needs a shortcut.
  enterKey_ = new QShortcut(QKeySequence(Qt::Key_Enter), window_);
  for (auto* key : {returnKey_, enterKey_}) {
    key->setEnabled(false);
    connect(key, &QShortcut::activated, this, [this] {
      // Follows the button's own state, so a key press cannot do what a click on Next could not.
      if (nextButton_->isVisible() && nextButton_->isEnabled()) nextButtonAction_toolbar();
    });
  }
  // Comes before buildMenus, which puts the classic menu into this window's menu bar if the window
  // exists.
  connectClassicWindow();
  buildMenus();
}

classic::ui::ClassicWindow* AppDelegate::classicWindow() const { return classicWindow_.data(); }

void AppDelegate::connectClassicWindow() {
  auto* w = new classic::ui::ClassicWindow(settings_, *defaults_);
  classicWindow_ = w;
  connect(w, &classic::ui::ClassicWindow::scanFinished, this, [this] { validateMenus(); });
  validateMenus();
}

// Each command brings the window up first: it acts on what that window shows.
void AppDelegate::onClassicWindow(void (classic::ui::ClassicWindow::*slot)()) {
  classic::ui::ClassicWindow* w = classicWindow_.data();
  // The pointer turns null when the classic window is destroyed; commands then do nothing.
  if (!w) return;
  w->show();
  w->raise();
  w->activateWindow();
  if (slot) (w->*slot)();
}

void AppDelegate::applicationDidFinishLaunching() {
  // Being unique, the connection is not doubled if this start-up step runs again.
  connect(this, &AppDelegate::toolBarText, this, &AppDelegate::setMainToolBarText, Qt::UniqueConnection);
  toolBarViewObj_->setSpaceFromTop(16);
  toolBarViewObj_->setIndicatorSpaceTop(66);
  resultList_->typefilter = engine::kKindAll;
  resultList_->typesort = review::kSortName;
  resultList_->typesortorder = review::kAscending;
  typewindow = 0;
  typetoolbar = 0;
  resultList_->setSortMenuItemOnstate();
  makeWindowFor(0);
  makeToolbarItem(0);
  settings_.getAppSetting(*defaults_);
  if (!setting_) setting_ = new preferences::PreferenceWindow(settings_, *defaults_, window_);
}

void AppDelegate::launch() {
  applicationWillFinishLaunching();
  applicationDidFinishLaunching();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect avail = screen->availableGeometry();
    QRect g = window_->geometry();
    // Centres within the area free of panels: with 1920 x 1040 available at the origin, a 1000 x
    // 700 window goes to (460, 170).
    g.moveCenter(avail.center());
    window_->move(g.topLeft());
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void AppDelegate::applicationShouldHandleReopen() {
  if (!window_) return;
  // Clears just the minimized bit, so a maximized or full-screen window comes back in that state.
  if (window_->isMinimized()) window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
  window_->show();
  window_->raise();
  window_->activateWindow();
  if (QWindow* w = window_->windowHandle()) w->requestActivate();
}

void AppDelegate::shutdown() {
  if (shuttingDown_) return;
  // Set before anything else, so scan steps run late by runPending see it and leave the views
  // alone, and a second call returns above.
  shuttingDown_ = true;
  stopTimers();
  // A removal in progress stops after the copy in hand.
  if (auto* panel = qobject_cast<removal::DeletingPanel*>(deleteingWindow_.data())) panel->stopRemoval();
  if (!engine_) return;
  engine_->StopScan();
  // The stopped scan is let go of the steps it waits for on this thread, so
  // the join cannot wait for this thread; they run after it, in order.
  mainThread_->close();
  engine_->waitForScan();
  mainThread_->runPending();
}

// --- removal::RemovalHost ---

void AppDelegate::removeSelectedFiles() {
  // One removal at a time: while the current panel is working, a further request is dropped. An
  // idle panel is replaced by a fresh one.
  if (auto* running = qobject_cast<removal::DeletingPanel*>(deleteingWindow_.data()); running && running->isRemoving())
    return;
  // Deletion waits for the event loop, so a call that came from the old panel can still return
  // into it.
  if (deleteingWindow_) deleteingWindow_->deleteLater();
  auto* panel = new removal::DeletingPanel(state_, *remover_, window_);
  deleteingWindow_ = panel;
  connect(panel, &removal::DeletingPanel::removalFinished, this, [this] { validateMenus(); });
  panel->open();
}

void AppDelegate::endSheet() {
  if (deleteingWindow_) deleteingWindow_->close();
}

void AppDelegate::allDuplicatesRemoved() {
  // Returns to the starting state with an empty folder list; the alert comes last, over the screen
  // already reset.
  mainViewObj_->folderList.clear();
  mainViewObj_->reloadTable();
  makeToolbarItem(0);
  makeWindowFor(0);
  removal::showAllRemovedAlert(window_);
}

void AppDelegate::rebuildDisplayList() { resultList_->getDiplayListAndReloadMainList(); }
