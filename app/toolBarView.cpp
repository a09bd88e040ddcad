/*
 * Lays out, animates and paints a status field: a text label and a progress bar over a rounded
 * background image. Each vertical inset is held twice, as the target and as the shown value that
 * place() turns into geometry. A direct setter changes both at once, while an animated one sets
 * the target and lets a property animation write the shown value step by step.
 */
#include "app/toolBarView.h"

#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

#include "resources/Images.h"

namespace {
constexpr int kIndicatorHeight = 8;
constexpr int kRightInset = 8;
}  // namespace

// The two animations find their property by name, so the strings must match the Q_PROPERTY names
// in the header.
toolBarView::toolBarView(QWidget* parent)
    : QWidget(parent),
      textProgress_(new QLabel(this)),
      indicator_(new QProgressBar(this)),
      textMove_(new QPropertyAnimation(this, "shownTextTop", this)),
      indicatorMove_(new QPropertyAnimation(this, "shownIndicatorTop", this)) {
  setObjectName("toolBarView");
  setFixedSize(300, 50);
  setAttribute(Qt::WA_TranslucentBackground);
  textProgress_->setObjectName("textProgress");
  textProgress_->setFont(fieldFont());
  textProgress_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  textProgress_->setWordWrap(false);
  textProgress_->setTextFormat(Qt::PlainText);
  QPalette pal = textProgress_->palette();
  pal.setColor(QPalette::WindowText, QColor(0x3c, 0x40, 0x46));
  textProgress_->setPalette(pal);
  indicator_->setObjectName("indicator");
  indicator_->setTextVisible(false);
  indicator_->setRange(0, 1000);
  indicator_->setValue(0);
  indicator_->setStyleSheet(
      "QProgressBar { border: none; border-radius: 4px; background: rgba(60, 64, 70, 0.12); }"
      "QProgressBar::chunk { border-radius: 4px; background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
      " stop:0 #3d8fd1, stop:1 #57b0e6); }");
  indicator_->hide();
  for (auto* a : {textMove_, indicatorMove_}) {
    a->setDuration(250);
    a->setEasingCurve(QEasingCurve::OutCubic);
  }
  place();
}

QFont toolBarView::fieldFont() {
  QFont f;
  f.setPixelSize(12);
  return f;
}

QFont toolBarView::boldFont(double pixels) {
  QFont f;
  // Qt takes point sizes; at the logical 96 dpi a pixel is 0.75 point.
  f.setPointSizeF(pixels * 0.75);
  f.setBold(true);
  return f;
}

void toolBarView::setTextLeftSpace(double v) {
  textLeftSpace_ = v;
  place();
}
// Stops a running slide first, since its next step would overwrite the value set here.
void toolBarView::setSpaceFromTop(double v) {
  textMove_->stop();
  spaceFromTop_ = shownTextTop_ = v;
  place();
}
void toolBarView::setIndicatorSpaceTop(double v) {
  indicatorMove_->stop();
  indicatorSpaceTop_ = shownIndicatorTop_ = v;
  place();
}
void toolBarView::setShownTextTop(double v) {
  shownTextTop_ = v;
  place();
}
void toolBarView::setShownIndicatorTop(double v) {
  shownIndicatorTop_ = v;
  place();
}

// Starts from the drawn position, so a new target in mid-slide causes no jump: a slide from 16 to
// 4 that is turned back at 10 continues from 10. The stop matters because start() does nothing on
// a running animation.
void toolBarView::animateSpaceFromTop(double to) {
  spaceFromTop_ = to;
  textMove_->stop();
  textMove_->setStartValue(shownTextTop_);
  textMove_->setEndValue(to);
  textMove_->start();
}

void toolBarView::animateIndicatorSpaceTop(double to) {
  indicatorSpaceTop_ = to;
  indicatorMove_->stop();
  indicatorMove_->setStartValue(shownIndicatorTop_);
  indicatorMove_->setEndValue(to);
  indicatorMove_->start();
}

void toolBarView::place() {
  const int left = qRound(textLeftSpace_);
  const int top = qRound(shownTextTop_);
  // With insets of 8 and 16 in the 300 by 50 view, the label gets 284 by 34. An inset past the
  // edge gives a size of 0, not a negative one.
  textProgress_->setGeometry(left, top, qMax(0, width() - left - kRightInset), qMax(0, height() - top));
  indicator_->setGeometry(28, qRound(shownIndicatorTop_), width() - 56, kIndicatorHeight);
}

void toolBarView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void toolBarView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The inset is half the 1.2 pen width, so the whole outline falls inside the widget.
  const QRectF r = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
  QPainterPath shape;
  shape.addRoundedRect(r, 5, 5);
  p.setClipPath(shape);
  resources::paintStretched(p, rect(), "BG.png");
  // The clip ends before the outline is drawn, or it would cut off the outer half of the stroke.
  p.setClipping(false);
  p.setPen(QPen(QColor(0xd4, 0xd7, 0xdc), 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);
}
