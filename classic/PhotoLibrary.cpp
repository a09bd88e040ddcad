/*
 * Finds the folders a photo scan can start from, tests whether a panel may choose a path, and
 * remembers the choice. The Pictures folder is resolved first and its two parents are cut from it;
 * library folders come from the environment and digiKam's rc file. iPhotoPanelAccepts then takes
 * both lists and compares plain text, so it relies on absolute, normalized folder paths.
 */
#include "classic/PhotoLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <cstdlib>

#include "platform/Paths.h"

namespace classic {

std::string picturesFolder() {
  QString location = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  std::string path = location.isEmpty() ? platform::homeFolder() : std::string(QFile::encodeName(location));
  // Given a null buffer, realpath allocates the result, which is why it is freed here. It fails
  // for a folder that does not exist, and the path then stays unresolved.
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

namespace {

bool atOrBelow(const std::string& path, const std::string& folder) {
  // An empty folder would give the prefix "/" below and so match every absolute path.
  if (folder.empty()) return false;
  if (path == folder) return true;
  // The added slash keeps "/home/ann/Pictures2" from counting as inside "/home/ann/Pictures". The
  // root already ends in one, and "//" would match nothing.
  const std::string prefix = folder == "/" ? folder : folder + "/";
  return path.compare(0, prefix.size(), prefix) == 0;
}

std::string envFolder(const char* name, const char* fallbackBelowHome) {
  const char* v = std::getenv(name);
  // An unset, empty or relative value falls back to the folder below home.
  if (v && *v == '/') return v;
  return platform::homeFolder() + "/" + fallbackBelowHome;
}

bool isFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::vector<std::string> photoManagerLibraries() {
  std::vector<std::string> found;
  // Takes a candidate only when it is absolute and an existing folder, and drops repeats, so the
  // result keeps the order of discovery with Shotwell's folder first.
  auto add = [&found](std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty() || path[0] != '/' || !isFolder(path)) return;
    path = platform::absoluteNormalPath(path);
    if (std::find(found.begin(), found.end(), path) == found.end()) found.push_back(path);
  };
  add(envFolder("XDG_DATA_HOME", ".local/share") + "/shotwell");
  // digiKam names its database folder (and, in older versions, the album
  // folder) in its rc file; a line longer than a path is not read further.
  std::ifstream rc(envFolder("XDG_CONFIG_HOME", ".config") + "/digikamrc");
  std::string line;
  // The count bounds the work on a huge rc file; when the file is missing, the first getline fails
  // and nothing is added.
  for (int lines = 0; lines < 10000 && std::getline(rc, line); ++lines) {
    if (line.size() > 8192) continue;
    for (const char* key : {"Database Name=", "Album Path="}) {
      const std::string k = key;
      if (line.compare(0, k.size(), k) == 0) add(line.substr(k.size()));
    }
  }
  return found;
}

bool iPhotoPanelAccepts(const std::string& path, const std::array<std::string, 3>& folders,
                        const std::vector<std::string>& libraries) {
  // The parents match only as themselves: with "/home/ann/Pictures" first, "/home/ann" is accepted
  // but "/home/ann/Music" is not.
  for (const auto& f : folders)
    if (path == f) return true;
  if (atOrBelow(path, folders[0])) return true;
  for (const auto& lib : libraries)
    if (atOrBelow(path, lib)) return true;
  return false;
}

// English unless the program installed a translation.
static std::string translated(const char* text) { return QCoreApplication::translate("classic", text).toStdString(); }

std::optional<AlertTexts> chageAlertText(const std::string& itemTitle) {
  if (itemTitle == kIPhotoLibraryItem)
    return AlertTexts{translated(QT_TRANSLATE_NOOP("classic", "Select Pictures Folder")),
                      translated(QT_TRANSLATE_NOOP("classic", "This option will scan all duplicate photos in your Pictures folder, or in a folder of it you choose."))};
  if (itemTitle == kNewPhotoAppLibraryItem)
    return AlertTexts{translated(QT_TRANSLATE_NOOP("classic", "Select a Photo Manager Library")),
                      translated(QT_TRANSLATE_NOOP("classic", "This option will scan all duplicate photos in the library folder you choose, such as Shotwell's or digiKam's."))};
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
  // Checked at each fetch, because the folder may have been removed or unmounted since it was
  // stored. The stored value stays in place.
  if (::access(stored->c_str(), R_OK) != 0) return std::nullopt;
  return stored;
}

}  // namespace classic
