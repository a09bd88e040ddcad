/*
 * Builds the scan progress screen: three counter cards in a row, and under them a line of small
 * text beside the Cancel button. The constructor makes the labels and the button first, then hands
 * each counter to a card that frames it with a caption. The view works out no figures itself: its
 * accessors give out the labels to be filled, and a click on Cancel leaves as a signal.
 */
#include "app/progressView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

QLabel* counter(QWidget* parent, const char* name) {
  auto* l = new QLabel("0", parent);
  l->setObjectName(name);
  QFont f = l->font();
  f.setPixelSize(22);
  f.setBold(true);
  l->setFont(f);
  l->setAlignment(Qt::AlignCenter);
  l->setStyleSheet("color: #1f2730;");
  return l;
}

QWidget* card(QWidget* parent, QLabel* value, const QString& caption) {
  auto* w = new QWidget(parent);
  w->setObjectName("progressCard");
  w->setAttribute(Qt::WA_StyledBackground);
  // The id selector keeps the border and white ground on the card; a bare rule would reach the
  // labels inside too.
  w->setStyleSheet("#progressCard { background: white; border: 1px solid #d9dde2; border-radius: 8px; }");
  auto* v = new QVBoxLayout(w);
  v->setContentsMargins(8, 10, 8, 10);
  v->setSpacing(2);
  auto* c = new QLabel(caption, w);
  QFont f = c->font();
  f.setPixelSize(11);
  c->setFont(f);
  c->setAlignment(Qt::AlignCenter);
  c->setStyleSheet("color: #6b7580;");
  // The layout makes the card the parent of the value label, which was created as a child of the
  // view.
  v->addWidget(value);
  v->addWidget(c);
  return w;
}

}  // namespace

progressView::progressView(QWidget* parent)
    : QWidget(parent),
      scannCount_(counter(this, "scannCount")),
      duplicateCount_(counter(this, "duplicateCount")),
      duplicateSize_(counter(this, "duplicateSize")),
      hashProgress_(new QLabel(this)),
      cancelButton_(new QPushButton(tr("Cancel"), this)) {
  setObjectName("progressView");
  duplicateSize_->setText(tr("0 Byte"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(20, 16, 20, 12);
  v->setSpacing(10);
  auto* cards = new QHBoxLayout;
  cards->setSpacing(12);
  cards->addWidget(card(this, scannCount_, tr("Files scanned")));
  cards->addWidget(card(this, duplicateCount_, tr("Duplicates found")));
  cards->addWidget(card(this, duplicateSize_, tr("Duplicate size")));
  v->addLayout(cards);
  auto* bottom = new QHBoxLayout;
  hashProgress_->setObjectName("hashProgress");
  QFont f = hashProgress_->font();
  f.setPixelSize(11);
  hashProgress_->setFont(f);
  hashProgress_->setStyleSheet("color: #6b7580;");
  cancelButton_->setObjectName("cancelScan");
  cancelButton_->setToolTip(tr("Stop the scan and go back to the folder list"));
  bottom->addWidget(hashProgress_, 1);
  bottom->addWidget(cancelButton_);
  v->addLayout(bottom);
  v->addStretch(1);
  // An explicit hide keeps the button hidden when the view itself is shown, until
  // setRunning(true).
  cancelButton_->hide();
  connect(cancelButton_, &QPushButton::clicked, this, &progressView::cancelRequested);
}

void progressView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // 0.9098 of 255 is 232, so the ground is the light grey #e8e8e8.
  p.fillRect(rect(), QColor::fromRgbF(0.9098039269447327f, 0.9098039269447327f, 0.9098039269447327f));
}
