/*
 * Provides a one-column list and the rounded frame around it. ScrollView creates its own TableView
 * and lays it out inside a one-pixel margin. The frame paints the white background and the border,
 * and the table is transparent so that this painting shows through. The table hands its vertical
 * scroll bar to a ScrollerFade, which scrollerShown and flashScrollers then use.
 */
#include "app/CustomViews.h"

#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QEvent>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

TableView::TableView(QWidget* parent) : QTableWidget(0, 1, parent) {
  setHorizontalHeaderItem(0, new QTableWidgetItem("Col1"));
  horizontalHeader()->hide();
  // The header is hidden but still sets the column width: the single column fills the table.
  horizontalHeader()->setStretchLastSection(true);
  verticalHeader()->hide();
  setShowGrid(false);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Off is the normal state, which lets the frame's white show; the drop highlight works by
  // turning it on.
  viewport()->setAutoFillBackground(false);
  setStyleSheet(
      "QTableWidget { background: transparent; }"
      "QScrollBar:vertical { background: transparent; width: 8px; margin: 6px 2px 6px 0; }"
      "QScrollBar::handle:vertical { background: rgba(0, 0, 0, 0.30); border-radius: 3px; min-height: 24px; }"
      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
      "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }");
  scrollerFade_ = new platform::ui::ScrollerFade(verticalScrollBar());
}

bool TableView::scrollerShown() const { return scrollerFade_->opacity() > 0.0; }

void TableView::flashScrollers() {
  // A maximum of 0 means that all rows fit, so there is nothing to hint at.
  if (verticalScrollBar()->maximum() <= 0) return;
  scrollerFade_->flash();
}

void TableView::addaminationborder() {
  // Fills the viewport with a blue of 20% opacity. Removeaminationborder merely turns the filling
  // off; the colour stays in the palette unseen.
  viewport()->setAutoFillBackground(true);
  QPalette pal = viewport()->palette();
  pal.setColor(QPalette::Base, QColor::fromRgbF(0.27555555555555555f, 0.5725490196078431f, 0.7843137254901961f, 0.2f));
  viewport()->setPalette(pal);
}

void TableView::Removeaminationborder() { viewport()->setAutoFillBackground(false); }

ScrollView::ScrollView(QWidget* parent) : QFrame(parent), tableView_(new TableView(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->addWidget(tableView_);
}

void ScrollView::setBorder(double width, const QColor& colour) {
  borderWidth_ = width;
  borderColour_ = colour;
  update();
}

void ScrollView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A pen draws half its width on each side of the path. With a border of 2 the path moves in by
  // 1, so the stroke covers the outer 2 pixels and is not cut off at the widget's edge. With a
  // border of 0 just the white shape is drawn.
  const double inset = borderWidth_ / 2;
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius_, radius_);
  p.fillPath(shape, Qt::white);
  if (borderWidth_ > 0) {
    p.setPen(QPen(borderColour_, borderWidth_));
    p.drawPath(shape);
  }
}
