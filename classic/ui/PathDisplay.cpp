/*
 * Draws a path as icons and names split by chevrons, dropping leading folders when the widget is
 * narrow. setPath() cuts the path into titles, and painting walks the same path again for the
 * prefixes the icons need, so both walks must cut alike or icons and titles fall out of step. What
 * to drop is worked out in each paint from the current width, so the hidden count is that of the
 * last paint.
 */
#include "classic/ui/PathDisplay.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/Paths.h"
#include "platform/ui/FileIcons.h"

namespace classic::ui {
namespace {
constexpr int kIcon = 14;
constexpr int kGap = 4;
const QString kChevron = QStringLiteral("\u203A");
const QString kMore = QStringLiteral("\u2026");
}  // namespace

pathDisplay::pathDisplay(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::ArrowCursor);
}

void pathDisplay::setPath(const std::string& path) {
  path_ = path;
  titles_.clear();
  std::string rest = path;
  // Walks from the end, hence prepend: "/home/a/b.txt" gives "home", "a", "b.txt". The root gets
  // no title of its own.
  while (!rest.empty() && rest != "/") {
    titles_.prepend(platform::ui::displayPath(platform::lastPathComponent(rest)));
    rest = platform::stringByDeletingLastPathComponent(rest);
  }
  // An empty path or "/" still gets one title, so painting has a last component to draw.
  if (titles_.isEmpty()) titles_ << "/";
  updateGeometry();
  update();
}

void pathDisplay::setBoldBlack() {
  black_ = true;
  update();
}

void pathDisplay::setBlack() {
  black_ = false;
  update();
}

QColor pathDisplay::textColor() const { return black_ ? QColor(Qt::black) : QColor(85, 85, 85); }

QFont pathDisplay::textFont() const {
  QFont f = font();
  f.setBold(false);
  f.setPixelSize(13);
  return f;
}

QSize pathDisplay::sizeHint() const {
  QFontMetrics fm(textFont());
  int w = 0;
  for (const QString& t : titles_) w += kIcon + 2 + fm.horizontalAdvance(t) + kGap * 2 + fm.horizontalAdvance(kChevron);
  return {w, std::max(fm.height(), kIcon) + 4};
}

void pathDisplay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QFont f = textFont();
  p.setFont(f);
  const QFontMetrics fm(f);
  const QColor text = textColor();
  const QColor chevron(140, 140, 140);

  // Each component's width; the last one is elided last, the leading ones
  // are dropped first.
  std::vector<int> widths;
  for (const QString& t : titles_) widths.push_back(kIcon + 2 + fm.horizontalAdvance(t) + 3);
  const int sep = kGap * 2 + fm.horizontalAdvance(kChevron);
  const int more = fm.horizontalAdvance(kMore) + sep;
  // With three components 60 wide, sep 13 and more 23, the totals are 206, 156 and 83. At 160
  // pixels first stops at 1, at 100 it stops at 2, and at 50 it stays at 2, as the last component
  // is never dropped.
  int first = 0;
  auto total = [&](int from) {
    int w = from > 0 ? more : 0;
    for (int i = from; i < titles_.size(); ++i) w += widths[static_cast<size_t>(i)] + (i + 1 < titles_.size() ? sep : 0);
    return w;
  };
  while (first < titles_.size() - 1 && total(first) > width()) ++first;
  hidden_ = first;

  // Components are the path's folders, then the item itself.
  std::string prefix;
  std::vector<std::string> prefixes;
  {
    std::string rest = path_;
    while (!rest.empty() && rest != "/") {
      prefixes.insert(prefixes.begin(), rest);
      rest = platform::stringByDeletingLastPathComponent(rest);
    }
    if (prefixes.empty()) prefixes.push_back("/");
  }
  int x = 0;
  const int cy = height() / 2;
  if (first > 0) {
    p.setPen(chevron);
    p.drawText(QRect(x, 0, more, height()), Qt::AlignLeft | Qt::AlignVCenter, kMore + " " + kChevron);
    x += more;
  }
  for (int i = first; i < titles_.size(); ++i) {
    const bool last = i + 1 == titles_.size();
    const QIcon icon = platform::ui::iconFor(prefixes[static_cast<size_t>(std::min<int>(i, int(prefixes.size()) - 1))]);
    icon.paint(&p, QRect(x, cy - kIcon / 2, kIcon, kIcon));
    x += kIcon + 2;
    // The last name takes whatever is left and is elided to fit, while the others get their
    // measured text width plus the 3 spare pixels.
    const int room = last ? std::max(0, width() - x) : widths[static_cast<size_t>(i)] - kIcon - 2;
    p.setPen(text);
    p.drawText(QRect(x, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(titles_[i], Qt::ElideMiddle, room));
    x += room;
    if (!last) {
      p.setPen(chevron);
      p.drawText(QRect(x, 0, sep, height()), Qt::AlignCenter, kChevron);
      x += sep;
    }
  }
}

void pathDisplay::mousePressEvent(QMouseEvent* e) {
  emit clicked();
  e->accept();
}

}  // namespace classic::ui
