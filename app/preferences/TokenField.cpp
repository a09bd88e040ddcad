/*
 * Implements a text box that turns typed words into removable chips. Text goes from the inner line
 * edit through commitEditor to setTokens, which cleans the list and has rebuildChips create a chip
 * per token; layoutChips then places the chips and the editor in wrapped rows on a scrolled
 * canvas. tokens_ is the state and the chips are only its picture. setTokens emits nothing;
 * commitEditor and removeToken report changes with tokensChanged.
 */
#include "app/preferences/TokenField.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

namespace preferences {

namespace {
constexpr int kGap = 4;
constexpr int kChipHeight = 22;
}  // namespace

TokenChip::TokenChip(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
  setCursor(Qt::ArrowCursor);
  setToolTip(text);
  setAccessibleName(text);
}

QSize TokenChip::sizeHint() const {
  const int textWidth = fontMetrics().horizontalAdvance(text_);
  // From left to right: 10 padding, the text, a gap of 6, the 12 pixel cross and 6 padding, so
  // text 30 wide makes a chip of 64. closeRect and the text rectangle in paintEvent repeat these
  // sums (18 = 12 + 6, 24 = 6 + 12 + 6) and must change with them.
  return {10 + textWidth + 6 + 12 + 6, kChipHeight};
}

QRect TokenChip::closeRect() const { return {width() - 18, (height() - 12) / 2, 12, 12}; }

void TokenChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half pixel inset centres the 1 pixel border on whole pixels, which keeps it sharp.
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(r, r.height() / 2, r.height() / 2);
  const QColor accent = palette().color(QPalette::Highlight);
  QColor fill = accent;
  fill.setAlphaF(0.16);
  QColor border = accent;
  border.setAlphaF(0.45);
  p.fillPath(path, fill);
  p.setPen(QPen(border, 1));
  p.drawPath(path);
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(QRect(10, 0, width() - 10 - 24, height()), Qt::AlignVCenter | Qt::AlignLeft, text_);
  // The remove cross.
  const QRectF c = closeRect();
  QColor cross = palette().color(QPalette::WindowText);
  cross.setAlphaF(0.55);
  p.setPen(QPen(cross, 1.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c.topLeft() + QPointF(3, 3), c.bottomRight() - QPointF(3, 3));
  p.drawLine(c.topRight() + QPointF(-3, 3), c.bottomLeft() + QPointF(3, -3));
}

void TokenChip::mousePressEvent(QMouseEvent* event) {
  // The target is 3 pixels larger on each side than the cross, 18 by 18 in all.
  if (closeRect().adjusted(-3, -3, 3, 3).contains(event->position().toPoint())) emit removeRequested();
}

TokenField::TokenField(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // layoutChips sizes the canvas itself, so the scroll area must not resize it.
  scroll_->setWidgetResizable(false);
  scroll_->viewport()->setBackgroundRole(QPalette::Base);
  scroll_->viewport()->setAutoFillBackground(true);
  canvas_ = new QWidget;
  canvas_->setBackgroundRole(QPalette::Base);
  canvas_->setAutoFillBackground(true);
  scroll_->setWidget(canvas_);
  layout->addWidget(scroll_);
  editor_ = new QLineEdit(canvas_);
  editor_->setFrame(false);
  editor_->setPlaceholderText(tr("Add extension"));
  editor_->installEventFilter(this);
  editor_->setAccessibleName(tr("Ignored extensions"));
  setFocusProxy(editor_);
  // textEdited is sent for user edits only, so the clear() inside commitEditor does not call this
  // again.
  connect(editor_, &QLineEdit::textEdited, this, [this](const QString& text) {
    // Separators typed or pasted end a token at once.
    static const QRegularExpression separators(QStringLiteral("[,;\\s]|π"));
    if (text.contains(separators)) commitEditor();
  });
  connect(editor_, &QLineEdit::returnPressed, this, &TokenField::commitEditor);
  connect(editor_, &QLineEdit::editingFinished, this, [this] {
    commitEditor();
    // Return also triggers editingFinished while the editor keeps the focus; only leaving the
    // editor ends editing for the whole field. The second commit after Return finds an empty
    // editor and does nothing.
    if (!editor_->hasFocus()) emit editingFinished();
  });
}

// Trims, lowers the case and strips leading dots: " .TXT" becomes "txt", "tar.gz" stays as it is,
// and a lone "." becomes empty, which setTokens drops.
QString TokenField::normalized(const QString& token) {
  QString t = token.trimmed().toLower();
  while (t.startsWith(QLatin1Char('.'))) t.remove(0, 1);
  return t.trimmed();
}

void TokenField::setTokens(const QStringList& tokens) {
  QStringList clean;
  for (const QString& t : tokens) {
    const QString n = normalized(t);
    // The first of equal tokens keeps its place. This uniqueness is what lets a chip find its
    // token by text.
    if (!n.isEmpty() && !clean.contains(n)) clean << n;
  }
  if (clean == tokens_) return;
  tokens_ = clean;
  rebuildChips();
}

void TokenField::commitEditor() {
  const QString typed = editor_->text();
  if (typed.trimmed().isEmpty()) {
    editor_->clear();
    return;
  }
  static const QRegularExpression separators(QStringLiteral("[,;\\s]+|π"));
  QStringList next = tokens_;
  for (const QString& piece : typed.split(separators, Qt::SkipEmptyParts)) next << piece;
  // Cleared before setTokens, so the layout measures an empty editor. With "tmp" present, typing
  // "log, .TMP" yields "tmp", "log", since the last piece is a duplicate after cleaning.
  editor_->clear();
  const QStringList before = tokens_;
  setTokens(next);
  if (tokens_ != before) emit tokensChanged();
}

void TokenField::removeToken(int index) {
  // Also covers the -1 that indexOf gives when the text of a chip is no longer in the list.
  if (index < 0 || index >= tokens_.size()) return;
  tokens_.removeAt(index);
  rebuildChips();
  emit tokensChanged();
}

QList<TokenChip*> TokenField::chips() const { return chips_; }

void TokenField::rebuildChips() {
  // A chip may be the one whose click removed it: it goes once its event is done.
  for (TokenChip* chip : chips_) {
    chip->hide();
    chip->deleteLater();
  }
  chips_.clear();
  for (int i = 0; i < tokens_.size(); ++i) {
    auto* chip = new TokenChip(tokens_[i], canvas_);
    // The index is looked up at the click, not stored when the chip is made.
    connect(chip, &TokenChip::removeRequested, this, [this, chip] { removeToken(tokens_.indexOf(chip->text())); });
    // A child added to a parent that is already visible stays hidden until shown.
    chip->show();
    chips_.append(chip);
  }
  layoutChips();
}

void TokenField::layoutChips() {
  const int width = scroll_->viewport()->width();
  int x = kGap, y = kGap;
  for (TokenChip* chip : chips()) {
    const QSize s = chip->sizeHint();
    // The test x > kGap keeps a chip wider than the row from wrapping forever onto empty rows. In
    // a 200 wide viewport, three chips of 80 start at x 4, 88 and, as 172 + 80 exceeds 196, at 4
    // in the next row with y 30.
    if (x > kGap && x + s.width() > width - kGap) {
      x = kGap;
      y += kChipHeight + kGap;
    }
    chip->setGeometry(x, y, s.width(), s.height());
    x += s.width() + kGap;
  }
  const int editorWidth = std::max(90, fontMetrics().horizontalAdvance(editor_->text()) + 20);
  if (x > kGap && x + editorWidth > width - kGap) {
    x = kGap;
    y += kChipHeight + kGap;
  }
  // The editor fills the rest of its row, but keeps at least editorWidth. In the example above it
  // starts at x 88 and gets 200 - 4 - 88 = 108.
  editor_->setGeometry(x, y, std::max(editorWidth, width - kGap - x), kChipHeight);
  canvas_->resize(width, y + kChipHeight + kGap);
}

bool TokenField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Backspace && editor_->text().isEmpty() && !tokens_.isEmpty()) {
      // Backspace in an empty editor removes the last token, and the key is consumed.
      removeToken(static_cast<int>(tokens_.size()) - 1);
      return true;
    }
    // Commits before Tab moves the focus; the key then goes on as usual.
    if (key->key() == Qt::Key_Tab && !editor_->text().isEmpty()) commitEditor();
  }
  // The frame is painted by this widget but depends on the editor's focus, so each focus change
  // asks for a repaint.
  if (watched == editor_ && event->type() == QEvent::FocusIn) update();
  if (watched == editor_ && event->type() == QEvent::FocusOut) update();
  return QWidget::eventFilter(watched, event);
}

void TokenField::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutChips();
}

void TokenField::mousePressEvent(QMouseEvent* event) {
  editor_->setFocus(Qt::MouseFocusReason);
  QWidget::mousePressEvent(event);
}

void TokenField::paintEvent(QPaintEvent*) {
  // Drawn as a line edit's frame so the field reads as one text box.
  QPainter p(this);
  QStyleOptionFrame opt;
  opt.initFrom(this);
  opt.rect = rect();
  opt.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, this);
  opt.midLineWidth = 0;
  opt.state |= QStyle::State_Sunken;
  // The focus sits in the editor, so initFrom(this) alone would not report it.
  if (editor_->hasFocus()) opt.state |= QStyle::State_HasFocus;
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
}

}  // namespace preferences
