#pragma once
// The lists of the screens: a single-column, header-less table inside a
// borderless, rounded scroll view with a slim scroller. A table's tag selects
// its extra behaviour.
#include <QFrame>
#include <QTableWidget>

#include "platform/ui/ViewAnimations.h"

class TableView : public QTableWidget {
  Q_OBJECT

 public:
  explicit TableView(QWidget* parent = nullptr);
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // The drop highlight of a list that takes drops.
  void addaminationborder();
  void Removeaminationborder();
  // The scroller floats over the rows: it shows while the list scrolls or the
  // pointer is on it, and fades 1.5 s after the last scroll.
  bool scrollerShown() const;
  platform::ui::ScrollerFade* scrollerFade() const { return scrollerFade_; }
  // Shows the scroller for a moment when there is more to see (new content).
  void flashScrollers();

 private:
  int tag_ = 0;
  platform::ui::ScrollerFade* scrollerFade_;
};

class ScrollView : public QFrame {
  Q_OBJECT

 public:
  explicit ScrollView(QWidget* parent = nullptr);
  TableView* tableView() const { return tableView_; }
  void setCornerRadius(double r) { radius_ = r; update(); }
  void setBorder(double width, const QColor& colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TableView* tableView_;
  double radius_ = 0;
  double borderWidth_ = 0;
  QColor borderColour_;
};
