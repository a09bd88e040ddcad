/*
 * Shows the duplicate groups as a list of painted rows. GroupListModel keeps no copy and reads
 * ClassicModel's array on each call, so whoever changes that array has to announce it through
 * reset or rowChanged. GroupDelegate gets its group from the list model and marks the row that
 * equals ReloadRow, not the view's own selection. Both work through references: ClassicModel has
 * to outlive the list model, and the list model the delegate.
 */
#pragma once
// The classic result screen's group list: its model and painted rows.
#include "classic/ClassicModel.h"
#include "classic/ui/ClassicWindowParts.h"
#include "platform/ui/Thumbnails.h"

namespace classic::ui {
using namespace parts;

class GroupListModel : public QAbstractListModel {
 public:
  explicit GroupListModel(ClassicModel& m, QObject* parent) : QAbstractListModel(parent), m_(m) {}
  int rowCount(const QModelIndex& parent) const override {
    // A flat list has children only under the invalid root index, so a valid parent answers 0.
    return parent.isValid() ? 0 : static_cast<int>(m_.DuplicateFileFolderArray().size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    auto g = group(index.row());
    if (!g) return {};
    if (role == Qt::DisplayRole) return shown(platform::lastPathComponent(g->original));
    if (role == Qt::ToolTipRole) return qs(m_.groupFigures(*g).countText);
    return {};
  }
  // Answers null for a row outside the array; data and paint both test for it, as a view may still
  // ask for a row that is gone.
  Group group(int row) const {
    const auto& list = m_.DuplicateFileFolderArray();
    return row >= 0 && row < static_cast<int>(list.size()) ? list[static_cast<size_t>(row)] : nullptr;
  }
  void reset() {
    // Nothing happens between the two calls because the array has already changed in ClassicModel;
    // they only make the views drop their old indexes and read again.
    beginResetModel();
    endResetModel();
  }
  void rowChanged(int row) {
    if (row >= 0 && row < rowCount({})) emit dataChanged(index(row), index(row));
  }
  ClassicModel& m_;
};

class GroupDelegate : public QStyledItemDelegate {
 public:
  static constexpr int kGroupTextX = 50;  // name and size, right of the 40-point icon
  GroupDelegate(GroupListModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {240, 48}; }
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    auto g = model_.group(index.row());
    if (!g) return;
    const bool current = index.row() == model_.m_.ReloadRow;
    p->save();
    const QRect r = opt.rect;
    if (current) p->fillRect(r, opt.palette.highlight());
    p->setPen(QColor(0, 0, 0, 25));
    p->drawLine(r.bottomLeft(), r.bottomRight());
    const QRect iconRect(r.left() + 8, r.top() + 3, 40, 40);
    QImage thumb;
    // The thumbnail is asked for in device pixels, 80 for the 40-point square on a display with
    // ratio 2, so it stays sharp. Other files, and photos without a thumbnail, get the file icon.
    if (platform::ui::ThumbnailCache::isPhotoName(g->original))
      thumb = platform::ui::ThumbnailCache::shared().thumbnail(g->original, int(40 * p->device()->devicePixelRatioF()));
    if (!thumb.isNull()) {
      // The proportions are kept and the image centred: 80 by 60 becomes 40 by 30, with 5 points
      // free above and below.
      QSizeF fit = QSizeF(thumb.size()).scaled(iconRect.size(), Qt::KeepAspectRatio);
      QRectF at(QPointF(0, 0), fit);
      at.moveCenter(QRectF(iconRect).center());
      p->setRenderHint(QPainter::SmoothPixmapTransform);
      p->drawImage(at, thumb);
    } else {
      platform::ui::iconFor(g->original).paint(p, iconRect);
    }
    const auto figures = model_.m_.groupFigures(*g);
    const QString badge = qs(figures.countText);
    QFont base = opt.font;
    // Measured before any text is drawn, since the name and the size line both give up this width.
    // In a row 240 wide with a badge of 30, the name gets 240 - 50 - 30 - 16 = 144.
    const int bw = badgeWidth(base, badge);
    // Badge: 8 from the right edge, its bottom 14 above the row's.
    paintBadge(*p, QRectF(r.right() + 1 - 8 - bw, r.bottom() + 1 - 14 - 18, bw, 18), badge, current);
    QFont bold = base;
    bold.setBold(true);
    bold.setPixelSize(13);
    p->setFont(bold);
    p->setPen(current ? opt.palette.highlightedText().color() : QColor(Qt::black));
    const QRect nameRect(r.left() + kGroupTextX, r.top() + 4, r.width() - kGroupTextX - bw - 16, 20);
    p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(bold).elidedText(shown(platform::lastPathComponent(g->original)), Qt::ElideRight,
                                              nameRect.width()));
    QFont small = base;
    small.setPixelSize(12);
    p->setFont(small);
    p->setPen(current ? opt.palette.highlightedText().color() : QColor(110, 110, 110));
    // QRect's bottom is top + height - 1, hence the + 1: in a row 48 high starting at 0, this line
    // runs from 26 to 44.
    p->drawText(QRect(r.left() + kGroupTextX, r.bottom() + 1 - 4 - 18, r.width() - kGroupTextX - bw - 16, 18),
                Qt::AlignLeft | Qt::AlignVCenter,
                qs(figures.sizeText));
    p->restore();
  }

 private:
  GroupListModel& model_;
};

}  // namespace classic::ui
