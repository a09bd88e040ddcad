#pragma once
// The toolbar's status area: the status text and the progress indicator, each
// placed by an inset that the status rules move (animated where they say so).
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

class QPropertyAnimation;

class toolBarView : public QWidget {
  Q_OBJECT
  // Where the text and the indicator are drawn right now, while they slide.
  Q_PROPERTY(double shownTextTop READ shownTextTop WRITE setShownTextTop)
  Q_PROPERTY(double shownIndicatorTop READ shownIndicatorTop WRITE setShownIndicatorTop)

 public:
  explicit toolBarView(QWidget* parent = nullptr);

  QLabel* textProgress() const { return textProgress_; }
  QProgressBar* indicator() const { return indicator_; }

  // The insets themselves: an animated change takes its new value at once,
  // the drawing follows.
  double textLeftSpace() const { return textLeftSpace_; }
  double spaceFromTop() const { return spaceFromTop_; }
  double indicatorSpaceTop() const { return indicatorSpaceTop_; }
  double shownTextTop() const { return shownTextTop_; }
  double shownIndicatorTop() const { return shownIndicatorTop_; }
  void setShownTextTop(double v);
  void setShownIndicatorTop(double v);
  void setTextLeftSpace(double v);
  void setSpaceFromTop(double v);
  void setIndicatorSpaceTop(double v);
  // Through the animator: the value slides to its target.
  void animateSpaceFromTop(double to);
  void animateIndicatorSpaceTop(double to);

  // The field's own look (plain texts and the instruction line).
  static QFont fieldFont();
  // Bold system font at a size in device-independent pixels.
  static QFont boldFont(double pixels);

  QSize sizeHint() const override { return {300, 50}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();
  QLabel* textProgress_;
  QProgressBar* indicator_;
  QPropertyAnimation* textMove_;
  QPropertyAnimation* indicatorMove_;
  double textLeftSpace_ = 8;
  double spaceFromTop_ = 16;
  double indicatorSpaceTop_ = 66;
  double shownTextTop_ = 16;
  double shownIndicatorTop_ = 66;
};
