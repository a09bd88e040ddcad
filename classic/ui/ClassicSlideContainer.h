#pragma once
// The classic window's two screens, sliding past each other.
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QWidget>

#include "platform/ui/ViewAnimations.h"

namespace classic::ui {

class SlideContainer : public QWidget {
 public:
  explicit SlideContainer(QWidget* parent) : QWidget(parent) {}
  QWidget* left = nullptr;
  QWidget* right = nullptr;
  int current = 0;
  QPointer<QParallelAnimationGroup> anim;  // deletes itself when it stops
  QPointer<QPropertyAnimation> fadeOut;    // the screen left behind, after the slide

  void place() {
    const int w = width();
    left->setGeometry(current == 0 ? 0 : -w, 0, w, height());
    right->setGeometry(current == 1 ? 0 : w, 0, w, height());
  }
  void slideTo(int index) {
    const int w = width();
    if (anim) anim->stop();
    if (fadeOut) fadeOut->stop();
    QWidget* incoming = index == 1 ? right : left;
    // A screen that was out of sight fades in from nothing as it slides.
    if (incoming->isHidden()) platform::ui::setWidgetOpacity(incoming, 0.0);
    left->show();  // both are seen during the slide
    right->show();
    left->setGeometry(index == 1 ? 0 : -w, 0, w, height());
    right->setGeometry(index == 1 ? w : 0, 0, w, height());
    current = index;
    anim = new QParallelAnimationGroup(this);
    auto* a = new QPropertyAnimation(left, "pos");
    a->setDuration(700);
    a->setEndValue(QPoint(index == 1 ? -w : 0, 0));
    a->setEasingCurve(QEasingCurve::InOutCubic);
    auto* b = new QPropertyAnimation(right, "pos");
    b->setDuration(700);
    b->setEndValue(QPoint(index == 1 ? 0 : w, 0));
    b->setEasingCurve(QEasingCurve::InOutCubic);
    anim->addAnimation(a);
    anim->addAnimation(b);
    if (platform::ui::widgetOpacity(incoming) < 1.0) anim->addAnimation(platform::ui::makeFade(incoming, 1.0, 700));
    anim->start(QAbstractAnimation::DeleteWhenStopped);
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (!anim || anim->state() != QAbstractAnimation::Running) place();
  }
};

}  // namespace classic::ui
