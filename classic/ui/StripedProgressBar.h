#pragma once
// A horizontal bar whose filled part carries diagonal stripes sliding by one
// tile every 0.3 s. Values outside 0..1 are refused: callers clamp.
#include <QColor>
#include <algorithm>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QPropertyAnimation;

namespace classic::ui {

class StripedProgressBar : public QWidget {
  Q_OBJECT
  Q_PROPERTY(double doubleValue READ doubleValue WRITE setAnimatedValue)
 public:
  static constexpr int kTileWidth = 30;
  static constexpr int kTileHeight = 20;
  static constexpr int kSlideMs = 300;

  explicit StripedProgressBar(QWidget* parent = nullptr);

  double doubleValue() const { return value_; }
  // False (and nothing changes) for a value outside 0..1 or not a number.
  bool setDoubleValue(double value);
  // The value through an animation, as the popover sets it.
  bool animateToValue(double value);

  // Fades out, then hides; showing unhides, fades in and restarts the stripes.
  void fadeOut();
  void fadeIn();
  bool isAnimating() const { return stripes_.isActive(); }
  double stripeOffset() const;  // 0 .. kTileWidth, for tests
  void setTint(const QColor& c) { tint_ = c; update(); }

  QSize sizeHint() const override { return {260, 20}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  void setAnimatedValue(double v) { setDoubleValue(std::clamp(v, 0.0, 1.0)); }
  double value_ = 0;
  double opacity_ = 1;
  QColor tint_{40, 120, 230};
  QTimer stripes_;
  QElapsedTimer clock_;
  QPropertyAnimation* valueAnim_ = nullptr;
  QTimer fade_;
  int fadeDir_ = 0;
};

}  // namespace classic::ui
