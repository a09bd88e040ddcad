/*
 * Turns path bytes into text, URLs and icons for Qt. iconFor picks an icon name from the item's
 * kind or its extension, and themedOr resolves that name once per cache entry. The cache has no
 * lock and icons belong to the GUI, so call the icon functions on the GUI thread.
 */
#include "platform/ui/FileIcons.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QHash>
#include <QMimeDatabase>
#include <QStyle>

#include "platform/FileFacts.h"
#include "platform/Paths.h"

namespace platform::ui {

QString displayPath(const std::string& path) { return QString::fromStdString(platform::displayText(path)); }

QUrl fileUrl(const std::string& path) {
  const QByteArray encoded = QByteArray("file://") + QByteArray::fromStdString(path).toPercentEncoding("/");
  return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

namespace {
// Tries the exact name, then the generic one, then the style's icon; without an application object
// there is no style to ask, and the result may be null.
QIcon themedOr(const QString& name, const QString& generic, QStyle::StandardPixmap fallback) {
  QIcon icon = QIcon::fromTheme(name);
  if (icon.isNull() && !generic.isEmpty()) icon = QIcon::fromTheme(generic);
  if (icon.isNull() && qApp) icon = qApp->style()->standardIcon(fallback);
  return icon;
}
}  // namespace

QIcon iconFor(const std::string& path) {
  // Icons are shared per type; the lookup is by name so it never blocks on I/O
  // beyond one lstat.
  static QHash<QString, QIcon> cache;
  const auto facts = platform::lstatFacts(path);
  QString key;
  QString genericName;
  QStyle::StandardPixmap fallback = QStyle::SP_FileIcon;
  if (facts && facts->kind == platform::ItemKind::Folder) {
    key = QStringLiteral("folder");
    fallback = QStyle::SP_DirIcon;
  } else if (path == "/") {
    key = QStringLiteral("drive-harddisk");
    fallback = QStyle::SP_DriveHDIcon;
  } else {
    static QMimeDatabase db;
    const QMimeType mime = facts && facts->kind == platform::ItemKind::Package
                               ? db.mimeTypeForName(QStringLiteral("inode/directory"))
                               : db.mimeTypeForFile(displayPath(platform::lastPathComponent(path)), QMimeDatabase::MatchExtension);
    key = mime.iconName();
    genericName = mime.genericIconName();
    // Only the name is replaced: the generic name still comes from the directory type, so a theme
    // without a package icon can fall back to that one.
    if (facts && facts->kind == platform::ItemKind::Package) {
      key = QStringLiteral("package-x-generic");
      fallback = QStyle::SP_DirIcon;
    }
  }
  const QString cacheKey = key + QLatin1Char('|') + genericName;
  auto it = cache.find(cacheKey);
  if (it != cache.end()) return *it;
  QIcon icon = themedOr(key, genericName, fallback);
  cache.insert(cacheKey, icon);
  return icon;
}

QPixmap getLocalIconFor(const std::string& path, int size) { return iconFor(path).pixmap(QSize(size, size)); }

}  // namespace platform::ui
