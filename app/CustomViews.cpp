#include "app/CustomViews.h"

#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QEvent>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

TableView::TableView(QWidget* parent) : QTableWidget(0, 1, parent), fadeTimer_(new QTimer(this)) {
  setHorizontalHeaderItem(0, new QTableWidgetItem("Col1"));
  horizontalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);
  verticalHeader()->hide();
  setShowGrid(false);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(
      "QTableWidget { background: transparent; }"
      "QScrollBar:vertical { background: transparent; width: 8px; margin: 6px 2px 6px 0; }"
      "QScrollBar::handle:vertical { background: transparent; border-radius: 3px; min-height: 24px; }"
      "QScrollBar[shown=\"true\"]::handle:vertical { background: rgba(0, 0, 0, 0.30); }"
      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
      "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }");
  fadeTimer_->setSingleShot(true);
  fadeTimer_->setInterval(1500);
  connect(fadeTimer_, &QTimer::timeout, this, [this] { showScroller(false); });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    showScroller(true);
    if (!verticalScrollBar()->underMouse()) fadeTimer_->start();
  });
  verticalScrollBar()->installEventFilter(this);
  showScroller(false);
}

void TableView::flashScrollers() {
  if (verticalScrollBar()->maximum() <= 0) return;
  showScroller(true);
  fadeTimer_->start();
}

void TableView::showScroller(bool on) {
  scrollerShown_ = on;
  QScrollBar* bar = verticalScrollBar();
  bar->setProperty("shown", on);
  bar->style()->unpolish(bar);
  bar->style()->polish(bar);
  bar->update();
}

bool TableView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == verticalScrollBar()) {
    if (event->type() == QEvent::Enter) {
      fadeTimer_->stop();
      showScroller(true);
    } else if (event->type() == QEvent::Leave) {
      showScroller(false);
    }
  }
  return QTableWidget::eventFilter(watched, event);
}

void TableView::addaminationborder() {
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
  const double inset = borderWidth_ / 2;
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius_, radius_);
  p.fillPath(shape, Qt::white);
  if (borderWidth_ > 0) {
    p.setPen(QPen(borderColour_, borderWidth_));
    p.drawPath(shape);
  }
}
