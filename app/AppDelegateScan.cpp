// The scan hand-over: starting, progress, and the scan's steps on the GUI thread.
#include "app/AppDelegate.h"

#include <QLineEdit>
#include <QLocale>

#include "app/RatingPrompt.h"
#include "app/UndoAction.h"
#include "app/ResultsFileActions.h"
#include "app/mainView.h"
#include "app/progressView.h"
#include "app/toolBarView.h"
#include "platform/ui/MainThread.h"
#include "review/SizeFormat.h"

#include "app/preferences/PreferenceWindow.h"
#include "classic/ui/ClassicWindow.h"
#include "removal/ui/DeletingPanel.h"
#include "review/ui/GuiScheduler.h"
#include "review/ui/ResultsNotes.h"
#include "review/ui/resultView.h"

// --- scan ---

bool AppDelegate::isScanRunning() const { return state_.isScanRunning.load(); }

// Switches screen and toolbar first, so the busy indicator and text set by StartScan are applied
// on top of whatever the toolbar change did. False means that the engine did not take the scan and
// none was queued.
bool AppDelegate::beginScan(const std::vector<std::string>& items) {
  makeWindowFor(1);
  makeToolbarItem(2);
  return StartScan(items);
}

bool AppDelegate::StartScan(const std::vector<std::string>& items) {
  if (engine_->isScanRunning()) {
    // A cancelled scan is still winding down: this one follows it.
    if (!cancelRequested_) return false;
    // There is room for one waiting scan: a later request replaces an earlier one. True here means
    // queued; completionDidFinish starts it.
    pendingScan_ = items;
    hasPendingScan_ = true;
    return true;
  }
  // Cleared before the engine starts, because groupingStartNotice sets it during the scan and
  // setProgressData picks its display by it.
  groupingStarted_ = false;
  progressViewObj_->hashProgress()->clear();
  QProgressBar* indicator = toolBarViewObj_->indicator();
  indicator->setRange(0, 0);  // indeterminate while the tree is walked
  // The timers start only after the engine has accepted, so a refused scan leaves none ticking.
  if (!engine_->StartScan(items)) return false;
  progressViewObj_->setRunning(true);
  refreshStatusTimer_->start();
  scanTimer_->start();
  setScanningAnimated();  // the first frame now, not half a second later
  return true;
}

void AppDelegate::cancelScan() {
  if (!engine_->isScanRunning()) return;
  // Set before the stop request, so completion steps that follow treat the scan as cancelled. It
  // stays set until completionDidFinish, and meanwhile lets StartScan queue a new scan.
  cancelRequested_ = true;
  engine_->StopScan();
  // The screen goes back at once, without waiting for the scan thread to end.
  stopTimers();
  progressViewObj_->setRunning(false);
  resetProgressTexts();
  makeWindowFor(0);
  mainViewObj_->reloadTable();
  // The folder list survives a cancel; toolbar state 1 is used if it has entries, state 0 if it is
  // empty.
  makeToolbarItem(mainViewObj_->folderList.empty() ? 0 : 1);
}

void AppDelegate::stopTimers() {
  if (scanTimer_) scanTimer_->stop();
  if (refreshStatusTimer_) refreshStatusTimer_->stop();
}

void AppDelegate::setScanningAnimated() {
  // A tick can still arrive after the scan has ended and must not overwrite the closing text.
  if (!isScanRunning() || !toolBarViewObj_) return;
  static int phase = 0;  // goes on across scans
  static const char* const texts[] = {QT_TR_NOOP("Scanning."), QT_TR_NOOP("Scanning.."), QT_TR_NOOP("Scanning...")};
  // A fixed left margin with left alignment keeps the word still while the dots grow from one to
  // three.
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
  // Relaxed loads suffice for display: the counters are read one by one and may come from slightly
  // different moments.
  const int64_t total = c.totalCount.load(std::memory_order_relaxed);
  const uint64_t wasted = c.wastedSpaceDuplicates.load(std::memory_order_relaxed);
  const uint64_t dups = c.totalDuplicateCount.load(std::memory_order_relaxed);
  progressViewObj_->scannCount()->setText(QLocale().toString(static_cast<qlonglong>(total)));
  progressViewObj_->duplicateSize()->setText(
      wasted == 0 ? tr("0 Byte") : QString::fromStdString(review::convertNumberToString(static_cast<int64_t>(wasted))));
  progressViewObj_->duplicateCount()->setText(QString::number(static_cast<long>(dups)));

  // While files are digested, the bytes read out of the bytes to read.
  const uint64_t toHash = c.bytesToHash.load(std::memory_order_relaxed);
  // The two counters are read separately, so the bytes read are capped at the total and the bar
  // cannot pass its end.
  const uint64_t hashed = std::min(c.bytesHashed.load(std::memory_order_relaxed), toHash);
  if (toHash > 0 && !groupingStarted_) {
    progressViewObj_->hashProgress()->setText(
        tr("Reading files: %1 of %2")
            .arg(QString::fromStdString(review::convertNumberToString(static_cast<int64_t>(hashed))),
                 QString::fromStdString(review::convertNumberToString(static_cast<int64_t>(toHash)))));
    QProgressBar* indicator = toolBarViewObj_->indicator();
    if (indicator->maximum() == 0) indicator->setRange(0, 1000);
    // With 750 of 1000 bytes read, the value is 750 on the 0 to 1000 scale. The test above rules
    // out a zero divisor.
    indicator->setValue(static_cast<int>(1000.0 * static_cast<double>(hashed) / static_cast<double>(toHash)));
    return;
  }
  if (groupingStarted_) progressViewObj_->hashProgress()->setText(isScanRunning() ? tr("Comparing…") : QString());

  const int64_t files = c.totalDuplicateCountFiles.load(std::memory_order_relaxed);
  const uint64_t temp = c.totalDuplicateCountTemp.load(std::memory_order_relaxed);
  // The share of files compared so far: 30 of 120 gives 0.25 and a bar value of 250. With either
  // count at zero the bar stays at 0, which also avoids dividing by zero.
  if (files != 0 && temp != 0) setProgressScanning(static_cast<float>(temp) / static_cast<float>(files));
  else setProgressScanning(0);
}

void AppDelegate::setProgressScanning(double fraction) {
  if (!toolBarViewObj_) return;
  // Caps the share at 1, so 1.2 still gives 1000.
  const double v = fraction == 0 ? 0 : std::min(fraction, 1.0);
  QProgressBar* indicator = toolBarViewObj_->indicator();
  if (indicator->maximum() == 0) return;  // indeterminate: the value does not show
  indicator->setValue(static_cast<int>(v * 1000));
}

// --- engine::ScanHost ---

void AppDelegate::runOnMainThread(const std::function<void()>& step) {
  // Shutting down, the step runs after the scan thread has ended.
  mainThread_->call(step);
}

void AppDelegate::resetViewState() {
  resultList_->resetViewState();
}

void AppDelegate::groupingStartNotice() {
  if (shuttingDown_ || !toolBarViewObj_) return;
  groupingStarted_ = true;
  QProgressBar* indicator = toolBarViewObj_->indicator();
  // Ends the busy display even if no bytes had to be read, and starts the bar afresh for the
  // comparing phase.
  indicator->setRange(0, 1000);
  indicator->setValue(0);
  toolBarViewObj_->update();
}

void AppDelegate::stopScanTimer() { scanTimer_->stop(); }

void AppDelegate::groupingEndNotice() {
  if (shuttingDown_ || !toolBarViewObj_) return;
  // Undoes the left margin and alignment of the animation, so the closing text is centred.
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
  // One last reading after the timer has stopped, so the final counts are shown even if they
  // changed since the last tick.
  setProgressData();
  QProgressBar* indicator = toolBarViewObj_->indicator();
  // A bar still in busy mode would ignore the value set next, so it gets its range first.
  if (indicator->maximum() == 0) indicator->setRange(0, 1000);
  setProgressScanning(1.0);
}

void AppDelegate::completionDidFinish(bool foundGroups, bool cancelled) {
  stopTimers();
  if (shuttingDown_) return;
  progressViewObj_->setRunning(false);
  // Tests both flags: Cancel may be pressed when the engine has already finished normally, and
  // that scan still counts as cancelled.
  if (cancelled || cancelRequested_) {
    cancelRequested_ = false;
    if (hasPendingScan_) {
      hasPendingScan_ = false;
      const std::vector<std::string> next = std::move(pendingScan_);
      // A moved-from vector has no guaranteed content, so it is emptied explicitly.
      pendingScan_.clear();
      // Started from the event loop, not from inside this step: the engine might still count as
      // running here, and with cancelRequested_ now false StartScan would refuse.
      QTimer::singleShot(0, this, [this, next] { beginScan(next); });
    }
    return;
  }
  progressViewObj_->hashProgress()->setText(foundGroups ? tr("Scan complete. Click Next to review the duplicates.")
                                                       : tr("Scan complete. Nothing here is stored twice."));
  makeToolbarItem(foundGroups ? 4 : 3);
}

// Without a classic window both queries answer with an empty result, so the engine needs no check
// of its own.
std::string AppDelegate::classicSizeText() { return classicWindow_ ? classicWindow_->classicSizeText() : "Zero KB"; }
int64_t AppDelegate::classicDuplicateCount() { return classicWindow_ ? classicWindow_->classicDuplicateCount() : 0; }

QLineEdit* AppDelegate::searchField() const {
  if (auto* view = qobject_cast<review::resultView*>(resultViewObj_)) return view->searchfieldDuplicate;
  return nullptr;
}

void AppDelegate::setToolbarState(int state) { makeToolbarItem(state); }
