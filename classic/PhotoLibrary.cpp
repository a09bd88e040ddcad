#include "classic/PhotoLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/Paths.h"

namespace classic {

std::string picturesFolder() {
  QString location = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  std::string path = location.isEmpty() ? platform::homeFolder() : std::string(QFile::encodeName(location));
  if (char* resolved = ::realpath(path.c_str(), nullptr)) {
    path = resolved;
    std::free(resolved);
  }
  return platform::absoluteNormalPath(path);
}

std::array<std::string, 3> iPhotoFolderpath(const std::string& pictures) {
  const std::string parent = platform::stringByDeletingLastPathComponent(pictures);
  return {pictures, parent, platform::stringByDeletingLastPathComponent(parent)};
}

bool iPhotoPanelAccepts(const std::string& path, const std::array<std::string, 3>& folders) {
  for (const auto& f : folders)
    if (path == f) return true;
  std::string name = platform::lastPathComponent(path);
  const std::string ext = platform::pathExtension(name);
  if (!ext.empty()) name.resize(name.size() - ext.size() - 1);
  return name == kIPhotoLibraryItem;
}

// English unless the program installed a translation.
static std::string translated(const char* text) { return QCoreApplication::translate("classic", text).toStdString(); }

std::optional<AlertTexts> chageAlertText(const std::string& itemTitle) {
  if (itemTitle == kIPhotoLibraryItem)
    return AlertTexts{translated(QT_TRANSLATE_NOOP("classic", "Select iPhoto Library")),
                      translated(QT_TRANSLATE_NOOP("classic", "This option will scan all duplicates photos from iPhoto Library."))};
  if (itemTitle == kNewPhotoAppLibraryItem)
    return AlertTexts{translated(QT_TRANSLATE_NOOP("classic", "Select any New Photo Library")),
                      translated(QT_TRANSLATE_NOOP("classic", "This option will scan all duplicates photos from selected Library."))};
  return std::nullopt;
}

void storeIPhotoBookmark(platform::UserDefaults& defaults, const std::string& path) {
  if (path.empty())
    defaults.remove("iPhotoURL");
  else
    defaults.setBytes("iPhotoURL", path);
  defaults.synchronize();
}

std::optional<std::string> makeBookMarkURLAccessible(const platform::UserDefaults& defaults) {
  auto stored = defaults.bytes("iPhotoURL");
  if (!stored || stored->empty()) return std::nullopt;
  if (::access(stored->c_str(), R_OK) != 0) return std::nullopt;
  return stored;
}

}  // namespace classic
