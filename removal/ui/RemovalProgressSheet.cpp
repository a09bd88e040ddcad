/*
 * Performs one removal at a time on its own std::thread and draws its reports in a modal dialog.
 * start() numbers the run; reports and the final notice come back as queued calls carrying that
 * number, and do nothing once it differs from run_. Both ways to end a run, onDone and stop, join
 * the thread and then clear the callbacks. The sheet does not know the worker: it emits
 * cancelRequested and takes its figures through showProgress.
 */
#include "removal/ui/RemovalProgressSheet.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "platform/ui/FileIcons.h"
#include "review/SizeFormat.h"

namespace removal {

// --- the worker ---

RemovalWorker::RemovalWorker(Remover& remover, QObject* parent) : QObject(parent), remover_(remover) {}

RemovalWorker::~RemovalWorker() { stop(); }

void RemovalWorker::start(RemovalMethod method, std::function<void(const RemovalProgress&)> progress,
                          std::function<void()> finished) {
  // A run still going is abandoned first, because assigning to a joinable std::thread ends the
  // program.
  stop();
  progress_ = std::move(progress);
  finished_ = std::move(finished);
  lastPosted_ = {};
  const uint64_t run = ++run_;
  remover_.setProgress([this, run](const RemovalProgress& p) { onProgress(run, p); });
  thread_ = std::thread([this, method, run] {
    remover_.perform(method, false);
    QMetaObject::invokeMethod(this, [this, run] { onDone(run); }, Qt::QueuedConnection);
  });
}

void RemovalWorker::cancel() {
  if (running()) remover_.requestCancel();
}

void RemovalWorker::stop() {
  if (!thread_.joinable()) return;
  // Notices of this run still queued must not act once it was abandoned.
  ++run_;
  remover_.requestCancel();
  // The Remover's callback is cleared only after the join: until then the worker thread can still
  // be calling it.
  thread_.join();
  remover_.setProgress(nullptr);
  progress_ = nullptr;
  finished_ = nullptr;
}

void RemovalWorker::onProgress(uint64_t run, const RemovalProgress& p) {
  // On the worker thread. The closing call (no current path) always goes.
  const auto now = std::chrono::steady_clock::now();
  // After a report posted at 0 ms, one at 30 ms is dropped and one at 60 ms goes, so many small
  // copies do not flood the event queue.
  if (!p.currentPath.empty() && now - lastPosted_ < std::chrono::milliseconds(50)) return;
  lastPosted_ = now;
  QMetaObject::invokeMethod(
      this,
      [this, run, p] {
        if (progress_ && run == run_) progress_(p);
      },
      Qt::QueuedConnection);
}

void RemovalWorker::onDone(uint64_t run) {
  if (run != run_ || !thread_.joinable()) return;
  thread_.join();  // perform has returned; only this notice was left
  remover_.setProgress(nullptr);
  progress_ = nullptr;
  // Moved out before the call, so that finished may call start() and its new finished_ is not
  // wiped here.
  auto finished = std::move(finished_);
  finished_ = nullptr;
  if (finished) finished();
}

// --- the sheet ---

RemovalProgressSheet::RemovalProgressSheet(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("removalProgress"));
  setWindowTitle(tr("Removing Copies"));
  setWindowModality(Qt::WindowModal);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(20, 16, 20, 12);
  v->setSpacing(8);
  heading = new QLabel(tr("Removing the selected copies…"), this);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  v->addWidget(heading);
  bar = new QProgressBar(this);
  bar->setRange(0, 1);
  bar->setValue(0);
  bar->setTextVisible(false);
  v->addWidget(bar);
  countText = new QLabel(this);
  v->addWidget(countText);
  pathText = new QLabel(this);
  pathText->setTextFormat(Qt::PlainText);
  pathText->setMinimumWidth(200);
  pathText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  v->addWidget(pathText);
  auto* buttons = new QHBoxLayout;
  cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  cancelButton->setMinimumWidth(120);
  buttons->addStretch(1);
  buttons->addWidget(cancelButton);
  v->addLayout(buttons);
  connect(cancelButton, &QPushButton::clicked, this, &RemovalProgressSheet::askCancel);
  setMinimumWidth(520);
  showProgress({});
}

void RemovalProgressSheet::showProgress(const RemovalProgress& p) {
  constexpr size_t kMax = static_cast<size_t>(std::numeric_limits<int>::max());
  const size_t total = std::min(p.total, kMax);
  // The maximum stays at 1 or more, since a range of 0 to 0 turns QProgressBar into a busy
  // indicator. Counts above INT_MAX are cut for the bar only; the text shows them in full.
  bar->setRange(0, static_cast<int>(std::max<size_t>(total, 1)));
  bar->setValue(static_cast<int>(std::min(p.done, total)));
  const QString freed = QString::fromStdString(
      review::convertNumberToString(static_cast<int64_t>(std::min<uint64_t>(p.bytesFreed, INT64_MAX))));
  countText->setText(tr("%1 of %2 copies done, %3 freed").arg(p.done).arg(p.total).arg(freed));
  path_ = p.currentPath.empty() ? QString() : platform::ui::displayPath(p.currentPath);
  elidePath();
}

void RemovalProgressSheet::elidePath() {
  pathText->setText(pathText->fontMetrics().elidedText(path_, Qt::ElideMiddle, std::max(pathText->width(), 200)));
  pathText->setToolTip(path_);
}

void RemovalProgressSheet::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  elidePath();
}

// The disabled button doubles as the flag that the request was made, so pressing Escape again
// emits nothing.
void RemovalProgressSheet::askCancel() {
  if (!cancelButton->isEnabled()) return;
  cancelButton->setEnabled(false);
  heading->setText(tr("Stopping after the current copy…"));
  emit cancelRequested();
}

// QDialog::reject is not called, so close() does not end the sheet either; its owner has to use
// accept(), done() or hide().
void RemovalProgressSheet::reject() { askCancel(); }

}  // namespace removal
