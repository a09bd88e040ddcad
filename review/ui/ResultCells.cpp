/*
 * Draws the two kinds of result row, one for a group and one for a copy in the current group. A
 * row's fill() copies the list's state into labels, colours and remembered values, then place()
 * measures those texts and lays them out; a resize runs place() alone. Painting reads only what
 * fill() stored, so a change of selection or current row shows after another fill(). The group
 * row's badge keeps no numbers of its own and takes them from its row.
 */
#include "review/ui/ResultCells.h"

#include <QPainter>
#include <QPainterPath>

#include "platform/Paths.h"
#include "platform/ui/FileIcons.h"
#include "platform/ui/Thumbnails.h"
#include "resources/Images.h"
#include "review/DateText.h"
#include "review/KeepRules.h"
#include "review/ResultList.h"
#include "review/SizeFormat.h"

namespace review {

namespace {
QString text(int64_t n) { return QString::number(n); }

// The row artwork is light whatever the desktop theme, so the texts are fixed
// dark colours on it (white on the current row's highlight).
QColor rowTextColour(const QWidget*, bool current) { return current ? QColor(Qt::white) : QColor(32, 33, 36); }
QColor rowDimColour(const QWidget*, bool current) { return current ? QColor(Qt::white) : QColor(128, 132, 138); }
// QLabel draws plain text in the WindowText role; changing a copy of the palette leaves the
// label's other roles alone.
void setColour(QLabel* label, const QColor& c) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, c);
  label->setPalette(p);
}
}  // namespace

void paintRowBackground(QPainter& painter, const QRect& rect, bool current, int64_t row) {
  const QString name = current ? QStringLiteral("bg1.png") : (row % 2 ? QStringLiteral("alternetWhite.png") : QStringLiteral("whiteBg.png"));
  resources::paintStretched(painter, rect, name);
}

// --- badge ---

selectedCountView::selectedCountView(duplicateListRow* cell) : QWidget(cell), cell_(cell) {}

QFont selectedCountView::badgeFont() {
  QFont f;
  f.setPixelSize(12);  // 11.5 points of the badge's design, on whole pixels
  return f;
}

void selectedCountView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath pill;
  pill.addRoundedRect(QRectF(rect()), 9, 9);
  // The clip comes before the fills because both are plain rectangles: it rounds the badge's ends,
  // including the left end of the red part.
  p.setClipPath(pill);
  const bool current = cell_->isCurrent();
  const int64_t selected = cell_->selectedFiles.value(QStringLiteral("selected")).toLongLong();
  const int64_t all = cell_->selectedFiles.value(QStringLiteral("all")).toLongLong();
  const QColor textColour = current ? QColor(Qt::black) : QColor(Qt::white);
  p.fillRect(rect(), current ? QColor(Qt::white) : kGrey);
  p.setFont(badgeFont());
  const int h = height();
  if (selected == 0) {
    p.setPen(textColour);
    p.drawText(QRect(6, 0, width() - 6, h), Qt::AlignLeft | Qt::AlignVCenter, text(all));
    return;
  }
  const int s = static_cast<int>(text(selected).size());
  // The red part grows by 7 px a digit. For 12 selected, s is 2: red covers 0 to 24, its text
  // starts at 6, and the total starts at 27. badgeWidth() must leave room for these offsets.
  p.fillRect(QRect(0, 0, s * 7 + 10, h), kRed);
  p.setPen(Qt::white);
  p.drawText(QRect(6, 0, s * 7 + 4, h), Qt::AlignLeft | Qt::AlignVCenter, text(selected));
  p.setPen(textColour);
  p.drawText(QRect(s * 7 + 13, 0, width() - (s * 7 + 13), h), Qt::AlignLeft | Qt::AlignVCenter, text(all));
}

// --- group row ---

duplicateListRow::duplicateListRow(QWidget* parent) : QWidget(parent) {
  mainIcon = new QLabel(this);
  nameOriginal = new QLabel(this);
  sizeOriginal = new QLabel(this);
  selectedView = new selectedCountView(this);
  sizeMatch = new QLabel(tr("size match"), this);
  sizeMatch->setToolTip(tr("Matched by size only: their contents are compared before anything is removed."));
  sizeMatch->hide();
  // QLabel guesses the format by default, so a file name containing markup would be rendered as
  // rich text; PlainText shows it literally.
  for (QLabel* l : {nameOriginal, sizeOriginal, sizeMatch}) l->setTextFormat(Qt::PlainText);
  QFont f = nameOriginal->font();
  f.setPixelSize(13);
  f.setWeight(QFont::DemiBold);
  nameOriginal->setFont(f);
  QFont small = sizeOriginal->font();
  small.setPixelSize(11);
  sizeOriginal->setFont(small);
  QFont tag = small;
  tag.setItalic(true);
  sizeMatch->setFont(tag);
  resize(300, kHeight);
}

// Must agree with the offsets in selectedCountView::paintEvent. A total of 345 alone gives 3 * 7 +
// 13 = 34 px; with 12 selected it is (2 + 3) * 6 + 24 = 54 px, of which 27 remain for the total.
int duplicateListRow::badgeWidth(int64_t selected, int64_t all) {
  const int a = static_cast<int>(text(all).size());
  if (selected != 0) return (static_cast<int>(text(selected).size()) + a) * 6 + 24;
  return a * 7 + 13;
}

// A row outside the displayed groups changes nothing, so the widget keeps what it last showed.
void duplicateListRow::fill(ResultList& list, int64_t row) {
  const auto& display = list.state().duplicateDisplayArray;
  if (row < 0 || static_cast<size_t>(row) >= display.size()) return;
  const engine::duplicates& g = *display[static_cast<size_t>(row)];
  current_ = row == list.selectedMain;
  const auto copies = static_cast<int64_t>(g.listAll.size());
  nameOriginal->setText(platform::ui::displayPath(platform::lastPathComponent(g.original)));
  // More than a hint: place() takes the full name back from this tooltip, so it has to be set
  // before place() runs.
  nameOriginal->setToolTip(platform::ui::displayPath(g.original));
  // The space of the whole group, not of one copy: 4096 bytes in 3 copies shows the text for
  // 12288.
  sizeOriginal->setText(QString::fromStdString(convertNumberToString(g.sizeFile * copies)));
  sizeOriginal->setProperty("tag", QVariant::fromValue<qlonglong>(row));
  sizeMatch->setVisible(g.matchedBy == engine::MatchedBy::Size);
  QPixmap icon;
  if (g.type == engine::kKindPhoto) {
    const qreal dpr = devicePixelRatioF();
    // Asked for in device pixels and then marked with the ratio, so the picture stays 40 logical
    // pixels wide but sharp: at a ratio of 2 it is requested at 80. A null thumbnail leaves icon
    // empty and the file's icon is used below.
    const QImage thumb = platform::ui::ThumbnailCache::shared().thumbnail(g.original, static_cast<int>(40 * dpr));
    if (!thumb.isNull()) {
      icon = QPixmap::fromImage(thumb);
      icon.setDevicePixelRatio(dpr);
    }
  }
  mainIcon->setPixmap(icon.isNull() ? platform::ui::getLocalIconFor(g.original, 40) : icon);
  mainIcon->setAlignment(Qt::AlignCenter);
  const int64_t selected = list.selectedCountIn(g);
  widthSelected = badgeWidth(selected, copies);
  // The badge's paintEvent looks these values up by the same two keys.
  selectedFiles = {{QStringLiteral("selected"), QVariant::fromValue<qlonglong>(selected)},
                   {QStringLiteral("all"), QVariant::fromValue<qlonglong>(copies)}};
  setColour(nameOriginal, rowTextColour(this, current_));
  setColour(sizeOriginal, rowDimColour(this, current_));
  setColour(sizeMatch, rowDimColour(this, current_));
  // Needs the texts and widthSelected from above, since it measures the one and positions by the
  // other.
  place();
  // The badge needs its own update: going from 12 to 13 selected keeps its geometry, so place()
  // alone would not repaint it.
  selectedView->update();
  update();
}

void duplicateListRow::place() {
  const int w = width(), h = height();
  mainIcon->setGeometry(10, (h - 40) / 2, 40, 40);
  selectedView->setGeometry(w - 12 - widthSelected, (h - 18) / 2, widthSelected, 18);
  // Leaves 10 px before the badge. At a width of 300 with a 34 px badge, the text gets 300 - 60 -
  // 34 - 22 = 184 px and ends at 244, while the badge starts at 254. The floor of 10 keeps narrow
  // rows from getting a negative width.
  const int textWidth = std::max(10, w - 60 - widthSelected - 22);
  nameOriginal->setGeometry(60, h / 2 - 19, textWidth, 20);
  sizeOriginal->setGeometry(60, h / 2 + 1, textWidth, 18);
  const int sizeWidth = sizeOriginal->fontMetrics().horizontalAdvance(sizeOriginal->text());
  // Follows the size text after an 8 px gap and shrinks to nothing when the size takes up the
  // line.
  sizeMatch->setGeometry(60 + sizeWidth + 8, h / 2 + 1, std::max(0, textWidth - sizeWidth - 8), 18);
  // Shortens from the full name each time. The label may already hold an elided text, which could
  // not grow back when the row widens.
  const QString full = nameOriginal->toolTip();
  nameOriginal->setText(nameOriginal->fontMetrics().elidedText(platform::ui::displayPath(platform::lastPathComponent(full.toStdString())),
                                                                Qt::ElideMiddle, textWidth));
}

void duplicateListRow::resizeEvent(QResizeEvent*) { place(); }

void duplicateListRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintRowBackground(p, rect(), current_, row());
}

// --- copy row ---

sameListRow::sameListRow(QWidget* parent) : QWidget(parent) {
  checkBox = new QCheckBox(this);
  nameFile = new QLabel(this);
  sizeFile = new QLabel(this);
  pathFile = new QLabel(this);
  dateFile = new QLabel(this);
  revealButton = new QToolButton(this);
  revealButton->setIcon(resources::image(QStringLiteral("reveal")));
  revealButton->setIconSize(QSize(20, 20));
  revealButton->setAutoRaise(true);
  revealButton->setToolTip(QObject::tr("Show in File Manager"));
  for (QLabel* l : {nameFile, sizeFile, pathFile, dateFile}) l->setTextFormat(Qt::PlainText);
  QFont f = nameFile->font();
  f.setPixelSize(13);
  nameFile->setFont(f);
  QFont small = pathFile->font();
  small.setPixelSize(11);
  pathFile->setFont(small);
  sizeFile->setFont(small);
  dateFile->setFont(small);
  sizeFile->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  dateFile->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  resize(400, kHeight);
}

// The row counts within the current group's copies. With no current group, or a row past its end,
// the widget is left as it was.
void sameListRow::fill(ResultList& list, int64_t row) {
  const auto group = list.currentGroup();
  if (!group || row < 0 || static_cast<size_t>(row) >= group->listAll.size()) return;
  const engine::duplicateFile& c = *group->listAll[static_cast<size_t>(row)];
  current_ = row == list.rowSubSave;
  // The unshortened texts are kept because place() overwrites the labels with elided ones and runs
  // again on every resize.
  fullPath_ = platform::ui::displayPath(c.urlFile);
  name_ = platform::ui::displayPath(platform::lastPathComponent(c.urlFile));
  sizeFile->setText(QString::fromStdString(convertNumberToString(group->sizeFile)));
  QString date = QString::fromStdString(copyDateText(*group, c));
  // Judged against the present selection, so the note can come or go as other copies are selected.
  // It is added before place(), which measures the date line.
  if (sharesStorageWithKeptCopy(*group, c, list.state().duplicateSelectedArray))
    date = tr("shares storage with the kept copy") + QStringLiteral(" · ") + date;
  dateFile->setText(date);
  // The tag carries the row number; paintEvent() also reads it to pick the stripe.
  checkBox->setProperty("tag", QVariant::fromValue<qlonglong>(row));
  // setChecked emits toggled when the state changes but not clicked, so a handler on toggled would
  // also run while rows are being filled.
  checkBox->setChecked(list.isSelected(c));
  revealButton->setProperty("tag", QVariant::fromValue<qlonglong>(row));
  setColour(nameFile, rowTextColour(this, current_));
  setColour(sizeFile, rowDimColour(this, current_));
  setColour(pathFile, rowDimColour(this, current_));
  setColour(dateFile, rowDimColour(this, current_));
  place();
  update();
}

// Size and date are measured and set against the same right edge, w - 42; name and path get what
// is left of their lines. At a width of 400 with a 60 px size, the size starts at 298 and the name
// gets 400 - 40 - 50 - 60 = 250 px, ending at 290.
void sameListRow::place() {
  const int w = width(), h = height();
  const QSize box = checkBox->sizeHint();
  checkBox->setGeometry(12, (h - box.height()) / 2, box.width(), box.height());
  revealButton->setGeometry(w - 34, (h - 24) / 2, 24, 24);
  const int sizeWidth = sizeFile->fontMetrics().horizontalAdvance(sizeFile->text()) + 4;
  const int left = 40;
  sizeFile->setGeometry(w - 42 - sizeWidth, h / 2 - 19, sizeWidth, 18);
  const int nameWidth = std::max(10, w - left - 50 - sizeWidth);
  nameFile->setGeometry(left, h / 2 - 20, nameWidth, 20);
  nameFile->setText(nameFile->fontMetrics().elidedText(name_, Qt::ElideMiddle, nameWidth));
  const int dateWidth = dateFile->fontMetrics().horizontalAdvance(dateFile->text()) + 4;
  dateFile->setGeometry(w - 42 - dateWidth, h / 2 + 1, dateWidth, 17);
  // The path gives way to the date line, so the shared-storage note shortens it; the tooltip still
  // has the whole path.
  const int pathWidth = std::max(10, w - left - 50 - dateWidth);
  pathFile->setGeometry(left, h / 2 + 1, pathWidth, 17);
  pathFile->setText(pathFile->fontMetrics().elidedText(fullPath_, Qt::ElideMiddle, pathWidth));
  pathFile->setToolTip(fullPath_);
}

void sameListRow::resizeEvent(QResizeEvent*) { place(); }

void sameListRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Before the first fill() the tag is unset and reads as 0, which gives the even stripe.
  paintRowBackground(p, rect(), current_, checkBox->property("tag").toLongLong());
}

}  // namespace review
