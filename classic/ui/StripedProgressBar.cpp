/*
 * Paints a progress bar whose value, stripes and opacity change independently. The stripes_ timer
 * only asks for repaints, and paintEvent() takes the stripe position from clock_; the fade_ timer
 * steps opacity_, and valueAnim_ moves value_ through the doubleValue property. Show and hide
 * events start and stop the stripes.
 */
#include "classic/ui/StripedProgressBar.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <cmath>

namespace classic::ui {

StripedProgressBar::StripedProgressBar(QWidget* parent) : QWidget(parent) {
  setMinimumHeight(12);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // ~60 frames a second; the offset comes from the clock, so a slow frame
  // never slows the stripes down.
  stripes_.setInterval(16);
  connect(&stripes_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
  clock_.start();
  // The name must match the Q_PROPERTY in the header, whose write function clamps each animated
  // step to 0..1.
  valueAnim_ = new QPropertyAnimation(this, "doubleValue", this);
  valueAnim_->setDuration(200);
  fade_.setInterval(16);
  connect(&fade_, &QTimer::timeout, this, [this] {
    // Steps of 0.08 every 16 ms take 13 ticks, about 0.2 s, for a full fade. The clamp makes the
    // end values exact for the tests below.
    opacity_ = std::clamp(opacity_ + fadeDir_ * 0.08, 0.0, 1.0);
    update();
    if (fadeDir_ < 0 && opacity_ <= 0) {
      fade_.stop();
      hide();
    } else if (fadeDir_ > 0 && opacity_ >= 1) {
      fade_.stop();
    }
  });
}

bool StripedProgressBar::setDoubleValue(double value) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(value >= 0.0 && value <= 1.0)) return false;
  value_ = value;
  update();
  return true;
}

bool StripedProgressBar::animateToValue(double value) {
  if (!(value >= 0.0 && value <= 1.0)) return false;
  valueAnim_->stop();
  // Starting from the value on display keeps the bar from jumping when a new target arrives during
  // an animation.
  valueAnim_->setStartValue(value_);
  valueAnim_->setEndValue(value);
  valueAnim_->start();
  return true;
}

void StripedProgressBar::fadeOut() {
  fadeDir_ = -1;
  if (!isVisible()) return;
  fade_.start();
}

void StripedProgressBar::fadeIn() {
  fadeDir_ = 1;
  // Must be zero before show(), or the bar could flash at its old opacity.
  opacity_ = 0;
  show();
  fade_.start();
  clock_.restart();
  stripes_.start();
}

double StripedProgressBar::stripeOffset() const {
  // 30 pixels in 300 ms: after 350 ms the stripes have moved 35 pixels, which wraps to 5.
  return std::fmod(double(clock_.elapsed()) * kTileWidth / kSlideMs, double(kTileWidth));
}

void StripedProgressBar::showEvent(QShowEvent*) { stripes_.start(); }
void StripedProgressBar::hideEvent(QHideEvent*) { stripes_.stop(); }

void StripedProgressBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(opacity_);
  // The half-pixel inset centres the 1-pixel border on whole pixels, which keeps it sharp.
  const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal radius = std::min<qreal>(4, outer.height() / 2);

  // Track: white 0.55 to 0.4, top to bottom.
  QLinearGradient track(outer.topLeft(), outer.bottomLeft());
  track.setColorAt(0, QColor::fromRgbF(0.55, 0.55, 0.55));
  track.setColorAt(1, QColor::fromRgbF(0.4, 0.4, 0.4));
  QPainterPath shape;
  shape.addRoundedRect(outer, radius, radius);
  p.fillPath(shape, track);

  // Inner shadow: one point along the top edge.
  p.save();
  p.setClipPath(shape);
  p.setPen(QPen(QColor(0, 0, 0, 90), 1));
  p.drawLine(outer.topLeft() + QPointF(1, 1), outer.topRight() + QPointF(-1, 1));
  p.restore();

  // Fill: white 0.75 to 1.0, with the tinted stripes sliding over it.
  const QRectF filled(outer.left(), outer.top(), outer.width() * value_, outer.height());
  if (filled.width() > 0.5) {
    QPainterPath fillShape;
    fillShape.addRoundedRect(filled, radius, radius);
    QLinearGradient fill(filled.topLeft(), filled.bottomLeft());
    fill.setColorAt(0, QColor::fromRgbF(0.75, 0.75, 0.75));
    fill.setColorAt(1, QColor::fromRgbF(1.0, 1.0, 1.0));
    p.fillPath(fillShape, fill);
    QColor tinted = tint_;
    tinted.setAlphaF(0.2);
    p.fillPath(fillShape, tinted);

    p.save();
    p.setClipPath(fillShape);
    // The loop starts two tiles to the left, so the first band lies outside the fill for any
    // shift. The pattern repeats every tile, so the wrap back to 0 is not visible.
    const qreal shift = stripeOffset();
    const qreal h = kTileHeight;
    QColor stripe = tint_;
    stripe.setAlphaF(0.35);
    p.setPen(Qt::NoPen);
    p.setBrush(stripe);
    // One diagonal band per tile: half the tile wide, leaning right.
    for (qreal x = filled.left() - 2 * kTileWidth + shift; x < filled.right() + kTileWidth; x += kTileWidth) {
      // In a bar 16 pixels high the band sticks out 2.5 pixels above and below, and the clip cuts
      // it off.
      const qreal y0 = filled.top() + (filled.height() - h) / 2;
      QPolygonF band;
      band << QPointF(x, y0 + h) << QPointF(x + kTileWidth / 2.0, y0 + h) << QPointF(x + kTileWidth, y0)
           << QPointF(x + kTileWidth / 2.0, y0);
      p.drawPolygon(band);
    }
    p.restore();
  }

  // Border: 1 point, grey 0.291 at alpha 0.6.
  p.setPen(QPen(QColor::fromRgbF(0.291, 0.291, 0.291, 0.6), 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);
}

}  // namespace classic::ui
