#include "app/AppDelegate.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QThread>
#include <QToolBar>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/MainWindow.h"
#include "app/RatingPrompt.h"
#include "app/UndoAction.h"
#include "app/ResultsFileActions.h"
#include "app/mainView.h"
#include "app/progressView.h"
#include "app/toolBarView.h"
#include "platform/Log.h"
#include "resources/Images.h"
#include "review/SizeFormat.h"
#include "review/StatusText.h"

#include "app/preferences/PreferenceWindow.h"
#include "classic/ui/ClassicWindow.h"
#include "removal/ui/AllRemovedAlert.h"
#include "removal/ui/DeletingPanel.h"
#include "removal/ui/RemovalSummarySheet.h"
#include "review/ui/ResultsNotes.h"
#include "review/ui/resultView.h"
#include "Version.h"

namespace {

AppDelegate* sharedInstance = nullptr;

// Buttons with a border carry a text; the borderless ones are their image.
const char* kBorderedStyle =
    "QPushButton { border: 1px solid #2870b6; border-radius: 6px; padding: 0 10px; color: white; font-weight: 600;"
    " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4da3e8, stop:1 #2e7fcc); }"
    "QPushButton:pressed { background: #2a72b8; }"
    "QPushButton:disabled { color: #9aa3ad; border-color: #ccd2d8;"
    " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fafbfc, stop:1 #eef0f3); }";
const char* kBorderlessStyle =
    "QPushButton { border: none; padding: 0; background: transparent; }"
    "QPushButton:pressed { padding-top: 1px; }";

// The words on each toolbar image, for screen readers and tooltips.
QString wordsOf(const QString& image) {
  if (image == "btn_next_step_enable") return QCoreApplication::translate("AppDelegate", "Next");
  if (image == "btn_start_again") return QCoreApplication::translate("AppDelegate", "Start Again");
  if (image == "btn_move_to_trash") return QCoreApplication::translate("AppDelegate", "Move to Trash");
  if (image == "btn_new_scan") return QCoreApplication::translate("AppDelegate", "New Scan");
  return {};
}

QString escaped(const std::string& text) {
  return QString::fromStdString(text).toHtmlEscaped().replace("\n", "<br>");
}

}  // namespace

// Delayed steps of the result list: single-shot timers on the GUI thread.
class AppDelegate::GuiScheduler final : public review::Scheduler {
 public:
  explicit GuiScheduler(QObject* context) : context_(context) {}
  void after(double seconds, std::function<void()> step) override {
    QTimer::singleShot(static_cast<int>(seconds * 1000), context_, std::move(step));
  }

 private:
  QObject* context_;
};

AppDelegate::AppDelegate(std::unique_ptr<platform::UserDefaults> defaults, QObject* parent)
    : QObject(parent), defaults_(std::move(defaults)) {
  engine_ = std::make_unique<engine::ScanEngine>(settings_, *defaults_, state_, *this);
  scheduler_ = std::make_unique<GuiScheduler>(this);
  resultList_ = std::make_unique<review::ResultList>(state_, *this, *scheduler_);
  resultList_->useDefaults(*defaults_);
  remover_ = std::make_unique<removal::Remover>(state_, *this);
  scanTimer_ = new QTimer(this);
  scanTimer_->setInterval(500);
  connect(scanTimer_, &QTimer::timeout, this, &AppDelegate::setScanningAnimated);
  refreshStatusTimer_ = new QTimer(this);
  refreshStatusTimer_->setInterval(10);
  connect(refreshStatusTimer_, &QTimer::timeout, this, &AppDelegate::setProgressData);
  sharedInstance = this;
}

AppDelegate::~AppDelegate() {
  shutdown();
  delete classicWindow_.data();
  delete window_.data();
  if (sharedInstance == this) sharedInstance = nullptr;
}

AppDelegate* AppDelegate::shared() { return sharedInstance; }

// --- start-up ---

void AppDelegate::applicationWillFinishLaunching() {
  window_ = new MainWindow;
  window_->setWindowIcon(resources::appIcon());
  connect(window_, &MainWindow::closed, this, [this] {
    shutdown();
    QCoreApplication::quit();
  });

  containtView_ = new QStackedWidget(window_);
  containtView_->setObjectName("containtView");
  mainViewObj_ = new mainView(this, containtView_);
  progressViewObj_ = new progressView(containtView_);
  connect(progressViewObj_, &progressView::cancelRequested, this, &AppDelegate::cancelScan);
  resultViewObj_ = new review::resultView(*resultList_, containtView_);
  resultViewObj_->setObjectName("resultView");
  connect(static_cast<review::resultView*>(resultViewObj_)->notes, &review::ResultsNotes::openPreferences, this,
          &AppDelegate::PreferencesbtnAction);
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
  enterKey_ = new QShortcut(QKeySequence(Qt::Key_Enter), window_);
  for (auto* key : {returnKey_, enterKey_}) {
    key->setEnabled(false);
    connect(key, &QShortcut::activated, this, [this] {
      if (nextButton_->isVisible() && nextButton_->isEnabled()) nextButtonAction_toolbar();
    });
  }
  connectClassicWindow();
  buildMenus();
}

classic::ui::ClassicWindow* AppDelegate::classicWindow() const { return classicWindow_.data(); }

void AppDelegate::connectClassicWindow() {
  auto* w = new classic::ui::ClassicWindow(settings_, *defaults_);
  classicWindow_ = w;
  ClassicMenuHooks h;
  h.showWindow = [w] {
    w->show();
    w->raise();
    w->activateWindow();
  };
  // Each command brings the window up first: it acts on what that window shows.
  auto shown = [w, show = h.showWindow](void (classic::ui::ClassicWindow::*slot)()) {
    return [w, show, slot] {
      show();
      (w->*slot)();
    };
  };
  h.newScan = shown(&classic::ui::ClassicWindow::NewScanBack);
  h.addFolder = shown(&classic::ui::ClassicWindow::openPanelForAddFolder);
  h.scan = shown(&classic::ui::ClassicWindow::scanUserAdded);
  h.scanPhotoLibrary = shown(&classic::ui::ClassicWindow::ScanIphotoPictures);
  h.selectAll = shown(&classic::ui::ClassicWindow::SelectAllDuplicate);
  h.deselectAll = shown(&classic::ui::ClassicWindow::DeselectAllFromDuplicateList);
  h.showSelected = shown(&classic::ui::ClassicWindow::ShowSelected);
  h.find = shown(&classic::ui::ClassicWindow::Findfile);
  h.showStatus = shown(&classic::ui::ClassicWindow::showStatusWindow);
  h.validate = [w](int tag, bool isSetAsOriginal) { return w->validateMenuItem(tag, isSetAsOriginal); };
  h.sizeText = [w] { return w->classicSizeText(); };
  h.duplicateCount = [w] { return w->classicDuplicateCount(); };
  setClassicMenuHooks(std::move(h));
  connect(w, &classic::ui::ClassicWindow::scanFinished, this, [this] { validateMenus(); });
}

void AppDelegate::applicationDidFinishLaunching() {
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
    g.moveCenter(avail.center());
    window_->move(g.topLeft());
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void AppDelegate::applicationShouldHandleReopen() {
  if (!window_) return;
  if (window_->isMinimized()) window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
  window_->show();
  window_->raise();
  window_->activateWindow();
  if (QWindow* w = window_->windowHandle()) w->requestActivate();
}

void AppDelegate::shutdown() {
  if (shuttingDown_) return;
  shuttingDown_ = true;
  stopTimers();
  // A removal in progress stops after the copy in hand.
  if (auto* panel = qobject_cast<removal::DeletingPanel*>(deleteingWindow_.data())) panel->stopRemoval();
  if (!engine_) return;
  engine_->StopScan();
  // The scan may be waiting for a step on this thread: serve it until the
  // scan thread has ended.
  std::atomic<bool> ended{false};
  std::thread waiter([&] {
    engine_->waitForScan();
    ended = true;
  });
  while (!ended) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  waiter.join();
}

// --- screens ---

void AppDelegate::makeWindowFor(int64_t n) {
  typewindow = n;
  if (n < 0 || n > 2) {
    platform::logLine("Not Found");
    return;
  }
  if (!window_) return;
  const QRect old = window_->geometry();
  if (n != 2 && (window_->isFullScreen() || window_->isMaximized())) window_->showNormal();
  containtView_->setCurrentIndex(static_cast<int>(n));

  QSize minSize, maxSize, newSize;
  switch (n) {
    case 0:
      minSize = maxSize = newSize = QSize(540, 500);
      break;
    case 1:
      minSize = maxSize = newSize = QSize(540, 240);
      break;
    default: {
      minSize = QSize(900, 620);
      QScreen* screen = QGuiApplication::primaryScreen();
      // A screen smaller than the minimum still gets a usable window.
      maxSize = (screen ? screen->geometry().size() : QSize(0, 0)).expandedTo(minSize);
      newSize = QSize(900, 682).boundedTo(maxSize);
      break;
    }
  }
  const QPoint origin(old.x() + (old.width() - newSize.width()) / 2, old.y() + (old.height() - newSize.height()) / 2);
  window_->setMinimumSize(0, 0);
  window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  window_->setGeometry(QRect(origin, newSize));
  window_->setMinimumSize(minSize);
  window_->setMaximumSize(maxSize);
  // The keys work on the results from the start.
  if (auto* results = qobject_cast<review::resultView*>(resultViewObj_); results && n == 2) {
    results->duplicateListMain->setFocus(Qt::OtherFocusReason);
    results->notes->setPreferences(*settings_.current());
  }
  validateMenus();
}

void AppDelegate::setButton(QPushButton* button, bool hidden, bool bordered, bool enable, const QString& image,
                            const QString& text, const QRect& frame) {
  button->setHidden(hidden);
  button->setFlat(!bordered);
  button->setStyleSheet(bordered ? kBorderedStyle : kBorderlessStyle);
  button->setEnabled(enable);
  if (!image.isEmpty()) {
    button->setIcon(resources::image(image));
    button->setIconSize(frame.size());
    button->setText(QString());
    button->setAccessibleName(wordsOf(image));
  } else {
    button->setIcon(QIcon());
    button->setText(text);
    button->setAccessibleName(text);
  }
  // The item decides the vertical place; the frame gives x and the size.
  const QWidget* item = button->parentWidget();
  const int y = item ? (item->height() - frame.height()) / 2 : button->y();
  button->setGeometry(frame.x(), y, frame.width(), frame.height());
}

void AppDelegate::makeToolbarItem(int64_t n) {
  typetoolbar = n;
  nextItem_->setFixedSize(86, 28);
  backItem_->setFixedSize(90, 28);
  for (auto* key : {returnKey_, enterKey_}) key->setEnabled(false);

  auto backHidden = [this] { setButton(backButton_, true, false, false, {}, {}, QRect(4, 0, 80, 28)); };
  switch (n) {
    case 0:
      nextItem_->setFixedSize(94, 36);
      setButton(nextButton_, false, true, false, {}, tr("Start Scan"), QRect(4, 0, 94 - 4, 36));
      backHidden();
      break;
    case 1:
      for (auto* key : {returnKey_, enterKey_}) key->setEnabled(true);
      nextItem_->setFixedSize(94, 36);
      setButton(nextButton_, false, true, true, {}, tr("Start Scan"), QRect(4, 0, 94 - 4, 36));
      backHidden();
      break;
    case 2:
      setButton(nextButton_, false, false, false, "btn_next_step_enable", {}, QRect(0, 0, 80, 28));
      backHidden();
      break;
    case 3:
      setButton(nextButton_, true, false, false, {}, {}, QRect(0, 0, 80, 28));
      setButton(backButton_, false, false, true, "btn_start_again", {}, QRect(4, 0, 80, 28));
      break;
    case 4:
      setButton(nextButton_, false, false, true, "btn_next_step_enable", {}, QRect(0, 0, 80, 28));
      backHidden();
      break;
    case 5:
    case 6:
      nextItem_->setFixedSize(122, 28);
      setButton(nextButton_, false, false, n == 6, "btn_move_to_trash", {}, QRect(0, 0, 120, 28));
      setButton(backButton_, false, false, true, "btn_new_scan", {}, QRect(5, 0, 84, 28));
      break;
    default:
      platform::logLine("Not Found");
      break;
  }
  emit toolBarText();
  validateMenus();
}

void AppDelegate::backButtonAction_toolbar() {
  switch (typetoolbar) {
    case 3:
    case 5:
    case 6:
      startOver();
      break;
    case 0:
    case 1:
    case 2:
    case 4:
      platform::logLine("error");
      break;
    default:
      platform::logLine("Not Found");
  }
}

void AppDelegate::nextButtonAction_toolbar() {
  switch (typetoolbar) {
    case 1:
      beginScan(mainViewObj_->folderList);
      break;
    case 2:
      makeWindowFor(1);
      makeToolbarItem(2);
      break;
    case 4: {
      if (QLineEdit* search = searchField()) search->resize(100, search->height());
      resultList_->getDiplayListAndReloadMainList();
      makeWindowFor(2);
      makeToolbarItem(5);
      break;
    }
    case 6:
      removeSelectedFiles();
      break;
    case 0:
    case 3:
    case 5:
      platform::logLine("error");
      break;
    default:
      platform::logLine("Not Found");
  }
}

void AppDelegate::startOver() {
  mainViewObj_->folderList.clear();
  resetProgressTexts();
  makeWindowFor(0);
  mainViewObj_->reloadTable();
  makeToolbarItem(0);
}

void AppDelegate::resetProgressTexts() {
  progressViewObj_->scannCount()->setText("0");
  progressViewObj_->duplicateSize()->setText(tr("0 Byte"));
  progressViewObj_->duplicateCount()->setText("0");
  progressViewObj_->hashProgress()->clear();
}

// --- scan ---

bool AppDelegate::isScanRunning() const { return state_.isScanRunning.load(); }

bool AppDelegate::beginScan(const std::vector<std::string>& items) {
  makeWindowFor(1);
  makeToolbarItem(2);
  return StartScan(items);
}

bool AppDelegate::StartScan(const std::vector<std::string>& items) {
  if (engine_->isScanRunning()) {
    // A cancelled scan is still winding down: this one follows it.
    if (!cancelRequested_) return false;
    pendingScan_ = items;
    hasPendingScan_ = true;
    return true;
  }
  groupingStarted_ = false;
  progressViewObj_->hashProgress()->clear();
  QProgressBar* indicator = toolBarViewObj_->indicator();
  indicator->setRange(0, 0);  // indeterminate while the tree is walked
  if (!engine_->StartScan(items)) return false;
  progressViewObj_->setRunning(true);
  refreshStatusTimer_->start();
  scanTimer_->start();
  setScanningAnimated();  // the first frame now, not half a second later
  return true;
}

void AppDelegate::cancelScan() {
  if (!engine_->isScanRunning()) return;
  cancelRequested_ = true;
  engine_->StopScan();
  stopTimers();
  progressViewObj_->setRunning(false);
  resetProgressTexts();
  makeWindowFor(0);
  mainViewObj_->reloadTable();
  makeToolbarItem(mainViewObj_->folderList.empty() ? 0 : 1);
}

void AppDelegate::stopTimers() {
  if (scanTimer_) scanTimer_->stop();
  if (refreshStatusTimer_) refreshStatusTimer_->stop();
}

void AppDelegate::setScanningAnimated() {
  if (!isScanRunning() || !toolBarViewObj_) return;
  static int phase = 0;  // goes on across scans
  static const char* const texts[] = {QT_TR_NOOP("Scanning."), QT_TR_NOOP("Scanning.."), QT_TR_NOOP("Scanning...")};
  toolBarViewObj_->setTextLeftSpace(106);
  QLabel* text = toolBarViewObj_->textProgress();
  text->setTextFormat(Qt::PlainText);
  text->setFont(toolBarView::boldFont(12.5));
  text->setStyleSheet("color: black;");
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  text->setText(tr(texts[phase]));
  phase = (phase + 1) % 3;
}

void AppDelegate::setProgressData() {
  if (!progressViewObj_) return;
  const auto& c = state_.counters;
  const int64_t total = c.totalCount.load(std::memory_order_relaxed);
  const uint64_t wasted = c.wastedSpaceDuplicates.load(std::memory_order_relaxed);
  const uint64_t dups = c.totalDuplicateCount.load(std::memory_order_relaxed);
  progressViewObj_->scannCount()->setText(QLocale().toString(static_cast<qlonglong>(total)));
  progressViewObj_->duplicateSize()->setText(
      wasted == 0 ? tr("0 Byte") : QString::fromStdString(review::convertNumberToString(static_cast<int64_t>(wasted))));
  progressViewObj_->duplicateCount()->setText(QString::number(static_cast<long>(dups)));

  // While files are digested, the bytes read out of the bytes to read.
  const uint64_t toHash = c.bytesToHash.load(std::memory_order_relaxed);
  const uint64_t hashed = std::min(c.bytesHashed.load(std::memory_order_relaxed), toHash);
  if (toHash > 0 && !groupingStarted_) {
    progressViewObj_->hashProgress()->setText(
        tr("Reading files: %1 of %2")
            .arg(QString::fromStdString(review::convertNumberToString(static_cast<int64_t>(hashed))),
                 QString::fromStdString(review::convertNumberToString(static_cast<int64_t>(toHash)))));
    QProgressBar* indicator = toolBarViewObj_->indicator();
    if (indicator->maximum() == 0) indicator->setRange(0, 1000);
    indicator->setValue(static_cast<int>(1000.0 * static_cast<double>(hashed) / static_cast<double>(toHash)));
    return;
  }
  if (groupingStarted_) progressViewObj_->hashProgress()->setText(isScanRunning() ? tr("Comparing…") : QString());

  const int64_t files = c.totalDuplicateCountFiles.load(std::memory_order_relaxed);
  const uint64_t temp = c.totalDuplicateCountTemp.load(std::memory_order_relaxed);
  if (files != 0 && temp != 0) setProgressScanning(static_cast<float>(temp) / static_cast<float>(files));
  else setProgressScanning(0);
}

void AppDelegate::setProgressScanning(double fraction) {
  if (!toolBarViewObj_) return;
  const double v = fraction == 0 ? 0 : std::min(fraction, 1.0);
  QProgressBar* indicator = toolBarViewObj_->indicator();
  if (indicator->maximum() == 0) return;  // indeterminate: the value does not show
  indicator->setValue(static_cast<int>(v * 1000));
}

void AppDelegate::setMainToolBarText() {
  toolBarView* bar = toolBarViewObj_;
  if (!bar) return;
  const int64_t n = typetoolbar;
  QProgressBar* indicator = bar->indicator();
  // Movements of the status area.
  switch (n) {
    case 0:
    case 1:
      if (n == 1 || bar->indicatorSpaceTop() == 28) indicator->hide();
      bar->setTextLeftSpace(8);
      if (bar->spaceFromTop() != 16) bar->animateSpaceFromTop(16);
      if (bar->indicatorSpaceTop() == 28) bar->animateIndicatorSpaceTop(66);
      break;
    case 2:
    case 3:
    case 4:
      indicator->show();
      if (n != 2) bar->setTextLeftSpace(8);
      if (bar->spaceFromTop() != 8) bar->animateSpaceFromTop(8);
      if (bar->indicatorSpaceTop() == 66) bar->animateIndicatorSpaceTop(28);
      break;
    case 5:
    case 6:
      indicator->hide();
      bar->setTextLeftSpace(8);
      if (bar->spaceFromTop() == 8) {
        bar->setSpaceFromTop(16);
        bar->animateSpaceFromTop(8.5);
      }
      if (bar->indicatorSpaceTop() == 28) bar->animateIndicatorSpaceTop(66);
      break;
    default:
      break;
  }

  const auto& c = state_.counters;
  const review::StatusText status =
      review::setMainToolBarText(n, c.totalDuplicateCount.load(), c.wastedSpaceDuplicates.load(),
                                 state_.duplicateSelectedArray.size());
  if (status.animate) {
    setScanningAnimated();
    return;
  }
  QLabel* text = bar->textProgress();
  text->setFont(toolBarView::fieldFont());
  text->setStyleSheet("color: #3c4046;");
  text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  if (status.style == review::StatusText::Style::TwoPart) {
    const QFont bold = toolBarView::boldFont(12.5);
    text->setTextFormat(Qt::RichText);
    text->setText(QString("<div align=\"center\"><span style=\"font-weight:700; font-size:%1pt; color:black;\">%2</span>%3</div>")
                      .arg(bold.pointSizeF())
                      .arg(escaped(status.bold), escaped(status.instruction)));
  } else {
    text->setTextFormat(Qt::PlainText);
    text->setText(QString::fromStdString(status.plain));
  }
}

// --- engine::ScanHost ---

void AppDelegate::runOnMainThread(const std::function<void()>& step) {
  if (QThread::currentThread() == thread()) {
    step();
    return;
  }
  QMetaObject::invokeMethod(this, [&step] { step(); }, Qt::BlockingQueuedConnection);
}

void AppDelegate::resetViewState() {
  resultList_->resetViewState();
  resultList_->searchText.clear();
  if (QLineEdit* search = searchField()) search->clear();
}

void AppDelegate::groupingStartNotice() {
  if (shuttingDown_ || !toolBarViewObj_) return;
  groupingStarted_ = true;
  QProgressBar* indicator = toolBarViewObj_->indicator();
  indicator->setRange(0, 1000);
  indicator->setValue(0);
  toolBarViewObj_->update();
}

void AppDelegate::stopScanTimer() { scanTimer_->stop(); }

void AppDelegate::groupingEndNotice() {
  if (shuttingDown_ || !toolBarViewObj_) return;
  toolBarViewObj_->setTextLeftSpace(8);
  QLabel* text = toolBarViewObj_->textProgress();
  text->setTextFormat(Qt::PlainText);
  text->setFont(toolBarView::boldFont(12.5));
  text->setStyleSheet("color: black;");
  text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  text->setText(tr("Done Scanning"));
  toolBarViewObj_->update();
}

void AppDelegate::completionWillFinish() {
  refreshStatusTimer_->stop();
  if (shuttingDown_ || cancelRequested_) return;
  setProgressData();
  QProgressBar* indicator = toolBarViewObj_->indicator();
  if (indicator->maximum() == 0) indicator->setRange(0, 1000);
  setProgressScanning(1.0);
}

void AppDelegate::completionDidFinish(bool foundGroups, bool cancelled) {
  stopTimers();
  if (shuttingDown_) return;
  progressViewObj_->setRunning(false);
  if (cancelled || cancelRequested_) {
    cancelRequested_ = false;
    if (hasPendingScan_) {
      hasPendingScan_ = false;
      const std::vector<std::string> next = std::move(pendingScan_);
      pendingScan_.clear();
      QTimer::singleShot(0, this, [this, next] { beginScan(next); });
    }
    return;
  }
  progressViewObj_->hashProgress()->setText(foundGroups ? tr("Scan complete. Click Next to review the duplicates.")
                                                       : tr("Scan complete. Nothing here is stored twice."));
  makeToolbarItem(foundGroups ? 4 : 3);
}

std::string AppDelegate::classicSizeText() { return classic_.sizeText ? classic_.sizeText() : "Zero KB"; }
int64_t AppDelegate::classicDuplicateCount() { return classic_.duplicateCount ? classic_.duplicateCount() : 0; }

QLineEdit* AppDelegate::searchField() const {
  if (auto* view = qobject_cast<review::resultView*>(resultViewObj_)) return view->searchfieldDuplicate;
  return nullptr;
}

// --- review::ResultObserver ---

review::ResultObserver* AppDelegate::resultObserver() const {
  return dynamic_cast<review::ResultObserver*>(resultViewObj_);
}

void AppDelegate::reloadGroups() {
  if (auto* o = resultObserver()) o->reloadGroups();
}
void AppDelegate::scrollGroupsTo(int64_t row) {
  if (auto* o = resultObserver()) o->scrollGroupsTo(row);
}
void AppDelegate::reloadGroupRow(int64_t row) {
  if (auto* o = resultObserver()) o->reloadGroupRow(row);
}
void AppDelegate::selectGroupRowInTable(int64_t row) {
  if (auto* o = resultObserver()) o->selectGroupRowInTable(row);
}
void AppDelegate::redrawGroupRows(int64_t row, int64_t previous) {
  if (auto* o = resultObserver()) o->redrawGroupRows(row, previous);
}
void AppDelegate::reloadCopies() {
  if (auto* o = resultObserver()) o->reloadCopies();
}
void AppDelegate::scrollCopiesToTop() {
  if (auto* o = resultObserver()) o->scrollCopiesToTop();
}
void AppDelegate::setGroupCheckBox(CheckState s) {
  if (auto* o = resultObserver()) o->setGroupCheckBox(s);
}
void AppDelegate::setToolbarState(int state) { makeToolbarItem(state); }
void AppDelegate::showSortMenuTitle(int64_t titleIndex) {
  if (auto* o = resultObserver()) o->showSortMenuTitle(titleIndex);
}
void AppDelegate::showSortMenuStates(int64_t sort, int64_t order) {
  if (auto* o = resultObserver()) o->showSortMenuStates(sort, order);
}
void AppDelegate::showKindFilter(int64_t tag) {
  if (auto* o = resultObserver()) o->showKindFilter(tag);
}

// --- removal::RemovalHost ---

void AppDelegate::removeSelectedFiles() {
  if (auto* running = qobject_cast<removal::DeletingPanel*>(deleteingWindow_.data()); running && running->isRemoving())
    return;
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
  mainViewObj_->folderList.clear();
  mainViewObj_->reloadTable();
  makeToolbarItem(0);
  makeWindowFor(0);
  removal::showAllRemovedAlert(window_);
}

void AppDelegate::rebuildDisplayList() { resultList_->getDiplayListAndReloadMainList(); }

// --- menus ---

QAction* AppDelegate::addMenuItem(QMenu* menu, const QString& title, int tag, const std::function<void()>& action,
                                  const QKeySequence& keys) {
  QAction* item = menu->addAction(title);
  item->setData(tag);
  if (!keys.isEmpty()) item->setShortcut(keys);
  connect(item, &QAction::triggered, this, [action] { action(); });
  return item;
}

void AppDelegate::buildMenus() {
  removal::setSummaryUndoHandler([](QWidget* over) {
    app::undoLastRemoval(over);
    if (AppDelegate* app = AppDelegate::shared()) app->validateMenus();
  });
  QMenuBar* bar = window_->menuBar();
  using namespace menutag;

  QMenu* file = bar->addMenu(tr("&File"));
  addMenuItem(file, tr("&Add Folders…"), kMainAddFolders, [this] { mainViewObj_->openPanelForAddFolder(1); },
              QKeySequence::Open);
  addMenuItem(file, tr("Scan &Home Folder"), kMainScanHome, [this] { mainViewObj_->openPanelForAddFolder(2); });
  addMenuItem(file, tr("&New Scan"), kMainNewScan, [this] { startOver(); }, QKeySequence(Qt::CTRL | Qt::Key_N));
  file->addSeparator();
  addMenuItem(file, tr("&Open Results…"), kOpenResults, [this] { results_file::chooseAndOpen(*this); },
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
  addMenuItem(file, tr("&Export Results…"), kExportResults, [this] { results_file::chooseAndExport(*this); },
              QKeySequence(Qt::CTRL | Qt::Key_E));
  file->addSeparator();
  addMenuItem(file, tr("&Preferences…"), kAlways, [this] { PreferencesbtnAction(); }, QKeySequence(Qt::CTRL | Qt::Key_Comma));
  file->addSeparator();
  addMenuItem(file, tr("&Quit"), kAlways, [this] { window_->close(); }, QKeySequence::Quit);

  QMenu* edit = bar->addMenu(tr("&Edit"));
  addMenuItem(edit, app::undoMenuTitle(), kUndoRemoval, [this] {
    app::undoLastRemoval(window_);
    validateMenus();
  }, QKeySequence::Undo);
  edit->addSeparator();
  addMenuItem(edit, tr("&Find"), kMainFind, [this] {
    if (QLineEdit* search = searchField()) {
      search->setFocus(Qt::ShortcutFocusReason);
      search->selectAll();
    }
  }, QKeySequence(Qt::CTRL | Qt::Key_F));
  addMenuItem(edit, tr("&Review Selected for Removal…"), kMainReview, [this] { removeSelectedFiles(); },
              QKeySequence(Qt::Key_Delete));

  // The classic commands act on the classic window and live in its own menu
  // bar, so their keys work there and only there.
  QMenu* classic = classicWindow_ ? classicWindow_->menuBar()->addMenu(tr("&Classic Scan")) : bar->addMenu(tr("&Classic Scan"));
  addMenuItem(classic, tr("&New Scan"), kNewScan, [this] { NewScan_Menubar(); }, QKeySequence::New);
  addMenuItem(classic, tr("Add Files and Folders…"), kAddFolder, [this] { AddFolder_Menubar(); });
  addMenuItem(classic, tr("&Scan"), kScan, [this] { Scan_Menubar(); });
  addMenuItem(classic, tr("Scan &Photo Library…"), kScanPhotos, [this] { ScaniPhoto_Menubar(); });
  addMenuItem(classic, tr("Scan S&tatus"), kClassicStatus, [this] { showStatusWindow(); });
  classic->addSeparator();
  addMenuItem(classic, tr("Select &All Duplicates"), kSelectAll, [this] { SelectAllDuplicate(); },
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
  addMenuItem(classic, tr("&Deselect All"), kDeselectAll, [this] { DeselectAllDuplicate(); });
  addMenuItem(classic, tr("&Remove Selected…"), kRemove, [this] { ShowSelected(); },
              QKeySequence(Qt::CTRL | Qt::Key_Backspace));
  addMenuItem(classic, tr("&Find"), kFind, [this] { Findfile(); }, QKeySequence::Find);

  QMenu* win = bar->addMenu(tr("&Window"));
  addMenuItem(win, tr("Open Classic Window"), kClassicWindow, [this] {
    if (classic_.showWindow) classic_.showWindow();
  });
  addMenuItem(win, tr("&Minimize"), kAlwaysWindow, [this] { minimizeToogle(); }, QKeySequence(Qt::CTRL | Qt::Key_M));
  addMenuItem(win, tr("Enter &Full Screen"), kFullScreen, [this] { toggleFullScreen(); }, QKeySequence::FullScreen);

  QMenu* help = bar->addMenu(tr("&Help"));
  addMenuItem(help, tr("&Rate Twinsweep…"), kAlwaysHelp, [this] { rateApp(); });
  addMenuItem(help, tr("&About Twinsweep"), kAlwaysHelp, [this] { showAbout(); });

  // A removal in another window may have made a run to undo.
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
    if (window_ && w && w == window_->windowHandle()) validateMenus();
  });
  for (QMenu* m : {file, edit, classic, win, help}) {
    menus_.push_back(m);
    connect(m, &QMenu::aboutToShow, this, [this, m] {
      for (QAction* a : m->actions())
        if (!a->isSeparator()) a->setEnabled(validateMenuItem(a));
    });
  }
}

QAction* AppDelegate::menuAction(int tag) const {
  for (QMenu* m : menus_)
    for (QAction* a : m->actions())
      if (!a->isSeparator() && a->data().toInt() == tag) return a;
  return nullptr;
}

void AppDelegate::validateMenus() {
  for (QMenu* m : menus_)
    for (QAction* a : m->actions())
      if (!a->isSeparator()) a->setEnabled(validateMenuItem(a));
}

void AppDelegate::setClassicMenuHooks(ClassicMenuHooks hooks) {
  classic_ = std::move(hooks);
  validateMenus();
}

bool AppDelegate::validateMenuItem(QAction* item) const {
  using namespace menutag;
  if (!item) return false;
  const int tag = item->data().toInt();
  switch (tag) {
    case kAlways:
    case kAlwaysHelp:
    case kAlwaysWindow:
      return true;
    case kFullScreen:
      return typewindow == 2;
    case kMainAddFolders:
    case kMainScanHome:
      return typewindow == 0 && !isScanRunning();
    case kUndoRemoval:
      return !isScanRunning() && app::canUndoLastRemoval();
    case kOpenResults:
      return !isScanRunning();
    case kExportResults:
    case kMainFind:
      return typewindow == 2;
    case kMainNewScan:
      return typewindow != 0 && !isScanRunning();
    case kMainReview:
      return typewindow == 2 && typetoolbar == 6;
    case kClassicWindow:
      return static_cast<bool>(classic_.showWindow);
    case kClassicStatus:
      return classic_.showStatus && classic_.validate && classic_.validate(tag, false);
    default:
      break;
  }
  // The classic flow's items follow its controls; without it they stay off.
  const std::function<void()>* command = nullptr;
  switch (tag) {
    case kNewScan: command = &classic_.newScan; break;
    case kAddFolder: command = &classic_.addFolder; break;
    case kScan: command = &classic_.scan; break;
    case kScanPhotos: command = &classic_.scanPhotoLibrary; break;
    case kSelectAll: command = &classic_.selectAll; break;
    case kDeselectAll: command = &classic_.deselectAll; break;
    case kRemove: command = &classic_.showSelected; break;
    case kFind: command = &classic_.find; break;
    default: break;
  }
  if (command && !*command) return false;
  if (!classic_.validate) return false;
  return classic_.validate(tag, item->objectName() == "SetAsOriginal");
}

void AppDelegate::Findfile() {
  if (classic_.find) classic_.find();
}
void AppDelegate::AddFolder_Menubar() {
  if (classic_.addFolder) classic_.addFolder();
}
void AppDelegate::ScaniPhoto_Menubar() {
  if (classic_.scanPhotoLibrary) classic_.scanPhotoLibrary();
}
void AppDelegate::Scan_Menubar() {
  if (classic_.scan) classic_.scan();
}
void AppDelegate::SelectAllDuplicate() {
  if (classic_.selectAll) classic_.selectAll();
}
void AppDelegate::DeselectAllDuplicate() {
  if (classic_.deselectAll) classic_.deselectAll();
}
void AppDelegate::ShowSelected() {
  if (classic_.showSelected) classic_.showSelected();
}
void AppDelegate::NewScan_Menubar() {
  if (classic_.newScan) classic_.newScan();
}
void AppDelegate::showStatusWindow() {
  if (classic_.showStatus) classic_.showStatus();
}

void AppDelegate::minimizeToogle() {
  if (!window_) return;
  if (window_->isMinimized()) applicationShouldHandleReopen();
  else window_->showMinimized();
}

void AppDelegate::toggleFullScreen() {
  if (!window_ || typewindow != 2) return;
  if (window_->isFullScreen()) window_->showNormal();
  else window_->showFullScreen();
}

void AppDelegate::PreferencesbtnAction() {
  // Every opening starts from a new window.
  if (setting_) {
    setting_->close();
    setting_->deleteLater();
  }
  auto* prefs = new preferences::PreferenceWindow(settings_, *defaults_, window_);
  setting_ = prefs;
  // The results screen's line of what the scan leaves out follows the new choices.
  connect(prefs, &QDialog::finished, this, [this] {
    if (auto* results = qobject_cast<review::resultView*>(resultViewObj_)) results->notes->setPreferences(*settings_.current());
  });
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize s = screen->geometry().size();
    const QSize w = prefs->size();
    prefs->move((s.width() - w.width()) / 2, (s.height() - w.height()) / 2);
  }
  prefs->show();
  prefs->raise();
  prefs->activateWindow();
}

void AppDelegate::rateApp() {
  auto* prompt = new RatingPrompt(storePageURL(*defaults_), window_);
  prompt->setAttribute(Qt::WA_DeleteOnClose);
  prompt->showFirstQuestion();
}

void AppDelegate::showAbout() {
  QMessageBox::about(window_, tr("About Twinsweep"),
                     tr("<b>Twinsweep %1</b><p>Finds duplicate files and folders and helps you remove the "
                             "extra copies safely.</p>")
                         .arg(TWINSWEEP_VERSION));
}
