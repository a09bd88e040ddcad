#pragma once
// What the classic window's files share: text and path helpers, the kind
// icons, the count badge, and the open panel for items.
#include <QAbstractListModel>
#include <QActionGroup>
#include <QStackedLayout>
#include <unistd.h>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QFileSystemModel>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <future>

#include "platform/Paths.h"
#include "platform/ui/FileIcons.h"
#include "resources/Images.h"

namespace classic::ui::parts {

inline QString qs(const std::string& s) { return QString::fromUtf8(s); }
inline QString shown(const std::string& path) { return platform::ui::displayPath(path); }
inline std::string pathOf(const QString& local) { return std::string(QFile::encodeName(local)); }

inline QIcon kindIcon(const std::string& kind, bool white) {
  static const std::map<std::string, QString> names = {{"All", "icn_all"},     {"Folder", "icn_folder"},
                                                       {"Photo", "icn_photo"}, {"Media", "icn_media"},
                                                       {"Text", "icn_text"},   {"Other", "icn_other"}};
  auto it = names.find(kind);
  QString name = it == names.end() ? QString("icn_other") : it->second;
  return resources::image(white ? name + "_white" : name);
}

// The rounded count badge: grey text on white for the current row, white on
// grey otherwise.
inline void paintBadge(QPainter& p, const QRectF& r, const QString& text, bool current) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(current ? QColor(Qt::white) : QColor(140, 140, 140));
  p.drawRoundedRect(r, 9, 9);
  QFont f = p.font();
  f.setBold(true);
  f.setPointSizeF(8.6);  // 11.5 pt at the desktop's 96 dpi
  p.setFont(f);
  p.setPen(current ? QColor(110, 110, 110) : QColor(Qt::white));
  const double x = text.size() == 1 ? 5 : 4;
  p.drawText(r.adjusted(x, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
  p.restore();
}

// The text's width in the bold 12-point font, at least 10, plus 8.
inline int badgeWidth(const QFont& base, const QString& text) {
  QFont f = base;
  f.setBold(true);
  f.setPixelSize(12);
  return std::max(10, QFontMetrics(f).horizontalAdvance(text)) + 8;
}

// The open panels: the non-native dialog, whose accept takes the folders
// selected in its list as well as files (the stock one would open a folder
// instead), and refuses a choice the validator turns down.
class ItemsDialog : public QFileDialog {
 public:
  ItemsDialog(QWidget* parent, const QString& title) : QFileDialog(parent, title) {
    setOption(QFileDialog::DontUseNativeDialog);
    setAttribute(Qt::WA_DeleteOnClose);
  }
  std::function<bool(const std::string&)> validate;
  std::vector<std::string> chosen;

  void accept() override {
    QStringList picked;
    if (auto* view = findChild<QAbstractItemView*>("listView"))
      for (const QModelIndex& i : view->selectionModel()->selectedRows())
        picked << i.data(QFileSystemModel::FilePathRole).toString();
    if (picked.isEmpty()) picked = selectedFiles();  // a typed name
    std::vector<std::string> paths;
    for (const QString& f : picked) {
      if (!QFileInfo::exists(f)) continue;
      const std::string p = platform::absoluteNormalPath(pathOf(f));
      if (validate && !validate(p)) return;
      if (std::find(paths.begin(), paths.end(), p) == paths.end()) paths.push_back(p);
    }
    if (paths.empty()) return;
    chosen = std::move(paths);
    QDialog::accept();
  }
};

}  // namespace classic::ui::parts
