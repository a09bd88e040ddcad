/*
 * Fades widgets through a QGraphicsOpacityEffect installed on demand, and slides a picture of a
 * list row out of view. The effect is where a widget's opacity is kept, so reading, setting and
 * animating go through it. ScrollerFade adds an idle timer and one tracked animation per scroll
 * bar.
 */
#include "platform/ui/ViewAnimations.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>

namespace platform::ui {

namespace {
// A fresh effect is set to 1.0 because Qt's own default is 0.7, which would make the widget jump.
// The widget owns the effect, and installing it deletes an effect of another kind.
QGraphicsOpacityEffect* opacityEffect(QWidget* w) {
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
  if (!effect) {
    effect = new QGraphicsOpacityEffect(w);
    effect->setOpacity(1.0);
    w->setGraphicsEffect(effect);
  }
  return effect;
}
}  // namespace

QPropertyAnimation* fadeWidget(QWidget* w, double to, int ms) {
  QPropertyAnimation* anim = makeFade(w, to, ms);
  // The animation deletes itself once it stops, so a caller must not keep the returned pointer
  // beyond that.
  anim->start(QAbstractAnimation::DeleteWhenStopped);
  return anim;
}

QPropertyAnimation* makeFade(QWidget* w, double to, int ms) {
  QGraphicsOpacityEffect* effect = opacityEffect(w);
  // No start value is set, so the fade begins at whatever opacity the widget has when it starts.
  auto* anim = new QPropertyAnimation(effect, "opacity", w);
  anim->setDuration(ms);
  anim->setEndValue(to);
  QObject::connect(anim, &QPropertyAnimation::finished, w, [w, effect, to] {
    // A later fade may have replaced the effect.
    if (to >= 1.0 && w->graphicsEffect() == effect) w->setGraphicsEffect(nullptr);
  });
  return anim;
}

void setWidgetOpacity(QWidget* w, double opacity) {
  if (opacity >= 1.0) {
    if (qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect())) w->setGraphicsEffect(nullptr);
    return;
  }
  opacityEffect(w)->setOpacity(opacity);
}

double widgetOpacity(const QWidget* w) {
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
  return effect ? effect->opacity() : 1.0;
}

void slideOutRow(QAbstractItemView* view, const QRect& rowRect, int ms) {
  QWidget* viewport = view->viewport();
  // The row must still be painted when this is called, since the picture is grabbed from the
  // viewport.
  if (!rowRect.isValid() || !rowRect.intersects(viewport->rect())) return;
  auto* picture = new QLabel(viewport);
  picture->setObjectName(QStringLiteral("slidingRow"));
  picture->setAttribute(Qt::WA_TransparentForMouseEvents);
  picture->setPixmap(viewport->grab(rowRect));
  picture->setGeometry(rowRect);
  picture->show();
  picture->raise();
  auto* anim = new QPropertyAnimation(picture, "pos", picture);
  anim->setDuration(ms);
  // A row at left 0 in a viewport 400 wide ends at x = 400, just out of sight.
  anim->setEndValue(QPoint(rowRect.left() + viewport->width(), rowRect.top()));
  anim->setEasingCurve(QEasingCurve::InCubic);
  QObject::connect(anim, &QPropertyAnimation::finished, picture, &QObject::deleteLater);
  anim->start(QAbstractAnimation::DeleteWhenStopped);
}

ScrollerFade::ScrollerFade(QScrollBar* bar) : QObject(bar), bar_(bar), idle_(new QTimer(this)) {
  idle_->setSingleShot(true);
  idle_->setInterval(kIdleMs);
  connect(idle_, &QTimer::timeout, this, [this] { fadeTo(0.0, kFadeOutMs); });
  connect(bar_, &QScrollBar::valueChanged, this, [this] { flash(); });
  bar_->installEventFilter(this);
  opacityEffect(bar_)->setOpacity(0.0);
}

double ScrollerFade::opacity() const { return widgetOpacity(bar_); }
bool ScrollerFade::fadePending() const { return idle_->isActive(); }

void ScrollerFade::flash() {
  // A running fade would overwrite the full opacity at its next step. Restarting the timer below
  // counts from the latest scroll: scrolls at 0 and 1000 ms start the fade at 2500 ms. Under the
  // pointer no timer starts; the Leave event fades instead.
  if (anim_) anim_->stop();
  opacityEffect(bar_)->setOpacity(1.0);
  lastFadeMs_ = 0;
  if (!bar_->underMouse()) idle_->start();
}

void ScrollerFade::fadeTo(double to, int ms) {
  if (anim_) anim_->stop();
  QGraphicsOpacityEffect* effect = opacityEffect(bar_);
  auto* anim = new QPropertyAnimation(effect, "opacity", this);
  anim->setDuration(ms);
  anim->setEndValue(to);
  anim_ = anim;
  lastFadeMs_ = ms;
  anim->start(QAbstractAnimation::DeleteWhenStopped);
}

bool ScrollerFade::eventFilter(QObject* watched, QEvent* event) {
  if (watched == bar_) {
    if (event->type() == QEvent::Enter) {
      idle_->stop();
      fadeTo(1.0, kFadeInMs);
    } else if (event->type() == QEvent::Leave) {
      idle_->stop();
      fadeTo(0.0, kFadeOutMs);
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace platform::ui
