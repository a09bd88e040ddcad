#pragma once
// Small view animations shared by the screens: fading a widget's opacity,
// sliding a removed list row out, and the fading of a scroller that floats
// over its list.
#include <QObject>
#include <QPointer>
#include <QRect>

class QAbstractItemView;
class QPropertyAnimation;
class QScrollBar;
class QTimer;
class QWidget;

namespace platform::ui {

// Animates the widget's opacity to `to` over `ms` milliseconds. A widget that
// ends fully opaque loses its opacity effect, so it paints directly again.
QPropertyAnimation* fadeWidget(QWidget* w, double to, int ms);
// The same fade, not started, for an animation group to own and run.
QPropertyAnimation* makeFade(QWidget* w, double to, int ms);
// Sets the opacity at once (no animation).
void setWidgetOpacity(QWidget* w, double opacity);
// 1 for a widget without an opacity effect.
double widgetOpacity(const QWidget* w);

// Shows a picture of the row at `rowRect` (viewport coordinates) sliding out
// to the right over `ms` milliseconds; the row itself may go at once.
void slideOutRow(QAbstractItemView* view, const QRect& rowRect, int ms = 250);

// A scroller without a track over its content: every scroll shows it at full
// opacity and it fades out over 0.3 s, 1.5 s after the last scroll; the
// pointer entering it fades it in over 0.1 s and cancels a pending fade,
// leaving it fades it out.
class ScrollerFade : public QObject {
  Q_OBJECT
 public:
  static constexpr int kFadeInMs = 100;
  static constexpr int kFadeOutMs = 300;
  static constexpr int kIdleMs = 1500;

  explicit ScrollerFade(QScrollBar* bar);
  double opacity() const;
  bool fadePending() const;
  // Duration of the fade last started (0 when the change was immediate).
  int lastFadeMs() const { return lastFadeMs_; }
  // Shows the scroller as a scroll does.
  void flash();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fadeTo(double to, int ms);
  QScrollBar* bar_;
  QTimer* idle_;
  QPointer<QPropertyAnimation> anim_;
  int lastFadeMs_ = 0;
};

}  // namespace platform::ui
