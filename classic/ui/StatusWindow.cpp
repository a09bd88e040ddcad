/*
 * Shows the scan counters in a small popup card with labels and a progress bar. showPopup() places
 * the window under its anchor and calls set() before showing it, so the popup opens with current
 * numbers; later refreshes need further calls of set(). set() copies the counters into the labels
 * and passes a ratio to setProcess(), which limits it to what the bar accepts. The counters are
 * held by reference and must outlive the window.
 */
#include "classic/ui/StatusWindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include "classic/ui/StripedProgressBar.h"
#include "review/SizeFormat.h"

namespace classic::ui {

StatusWindow::StatusWindow(const engine::ScanCounters& counters, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), counters_(counters) {
  // Without this the window's whole rectangle would be filled, and the rounded corners and the
  // arrow from paintEvent() would not stand out.
  setAttribute(Qt::WA_TranslucentBackground);
  setObjectName("StatusWindow");
  auto* outer = new QVBoxLayout(this);
  // The top margin includes the 9 pixels above the card that hold only the arrow, so 13 remain
  // inside it.
  outer->setContentsMargins(18, 22, 18, 16);
  outer->setSpacing(10);
  auto* title = new QLabel(tr("Scan status"), this);
  QFont tf = title->font();
  tf.setBold(true);
  tf.setPointSizeF(tf.pointSizeF() + 1);
  title->setFont(tf);
  outer->addWidget(title);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(6);
  // value refers to the member pointer itself, so each call also sets the label that set() writes
  // to later.
  auto row = [&](int r, const QString& label, QLabel*& value) {
    auto* l = new QLabel(label, this);
    l->setStyleSheet("color: #555;");
    value = new QLabel("0", this);
    QFont vf = value->font();
    vf.setBold(true);
    value->setFont(vf);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(l, r, 0);
    grid->addWidget(value, r, 1);
  };
  row(0, tr("Items scanned"), Totalscan);
  row(1, tr("Duplicates found"), duplicateFound);
  row(2, tr("Space wasted"), spaceWasted);
  spaceWasted->setText(tr("0 byte"));
  outer->addLayout(grid);

  progressBar_ = new StripedProgressBar(this);
  progressBar_->setFixedHeight(16);
  outer->addWidget(progressBar_);
  setFixedWidth(300);
}

void StatusWindow::paintEvent(QPaintEvent*) {
  // A rounded card with a small arrow pointing up at the button.
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF body = QRectF(rect()).adjusted(1, 9, -1, -1);
  QPainterPath path;
  path.addRoundedRect(body, 8, 8);
  const qreal cx = width() / 2.0;
  QPainterPath arrow;
  // The base lies half a pixel inside the body, so united() merges both shapes into one outline
  // with no line across the arrow.
  arrow.moveTo(cx - 9, body.top() + 0.5);
  arrow.lineTo(cx, 1);
  arrow.lineTo(cx + 9, body.top() + 0.5);
  arrow.closeSubpath();
  path = path.united(arrow);
  p.setPen(QPen(QColor(0, 0, 0, 60), 1));
  p.setBrush(palette().window().color().lighter(104));
  p.drawPath(path);
}

void StatusWindow::showPopup(QWidget* anchor) {
  if (isVisible()) return;
  adjustSize();
  if (anchor) {
    const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
    QPoint topLeft(below.x() - width() / 2, below.y() + 2);
    if (QScreen* s = anchor->screen()) {
      const QRect avail = s->availableGeometry();
      // On a screen spanning x 0 to 1919, an anchor centred at 1900 asks for 1750 and gets 1619.
      // The inner max keeps the upper bound from dropping below the lower one on a very narrow
      // screen, as std::clamp requires.
      topLeft.setX(std::clamp(topLeft.x(), avail.left(), std::max(avail.left(), avail.right() - width())));
    }
    move(topLeft);
  }
  set();
  show();
  raise();
}

void StatusWindow::closein() { hide(); }

QString StatusWindow::totalScanText() const { return Totalscan->text(); }
QString StatusWindow::spaceWastedText() const { return spaceWasted->text(); }
QString StatusWindow::duplicateFoundText() const { return duplicateFound->text(); }

void StatusWindow::set() {
  Totalscan->setText(QString::number(counters_.totalCount.load(std::memory_order_relaxed)));
  // The popover's rule: 1000-based, and "0 byte" for nothing.
  spaceWasted->setText(QString::fromStdString(
      review::popoverSizeString(static_cast<int64_t>(counters_.wastedSpaceDuplicates.load(std::memory_order_relaxed)))));
  duplicateFound->setText(QString::number(counters_.totalDuplicateCount.load(std::memory_order_relaxed)));
  // The labels are already updated here; only the bar keeps its last value.
  if (flo.load()) return;
  const auto done = counters_.totalDuplicateCountTemp.load(std::memory_order_relaxed);
  const auto total = counters_.totalDuplicateCountFiles.load(std::memory_order_relaxed);
  // 30 of 120 gives 0.25; a zero total gives 0 and is never divided by.
  setProcess(done != 0 && total != 0 ? float(double(done) / double(total)) : 0.0f);
}

void StatusWindow::setProcess(float v) {
  if (v == 0) {
    progressBar_->setDoubleValue(0);
    return;
  }
  // The bar refuses values outside 0..1, so 1.5 becomes 1 here. The argument order of max also
  // turns a NaN into 0.
  progressBar_->animateToValue(v > 1 ? 1.0 : std::max(0.0, double(v)));
}

void StatusWindow::setBarHidden(bool hidden) {
  if (hidden)
    progressBar_->fadeOut();
  else
    progressBar_->fadeIn();
}

void StatusWindow::setINFIProcessBarShow(bool hidden) { setBarHidden(hidden); }
void StatusWindow::setINFIProcessBarHide(bool hidden) { setBarHidden(hidden); }

}  // namespace classic::ui
