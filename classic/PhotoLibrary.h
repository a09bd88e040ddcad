#pragma once
// Photo library sources: the Pictures folder, the "iPhoto Library" item in it,
// the remembered choice under "iPhotoURL" and the source-choice texts. The
// remembered choice is the library's path (bytes); access is granted when it
// is readable.
#include <array>
#include <optional>
#include <string>

#include "platform/UserDefaults.h"

namespace classic {

inline constexpr const char* kIPhotoLibraryItem = "iPhoto Library";
inline constexpr const char* kNewPhotoAppLibraryItem = "New Photo App Library";

// The user's Pictures folder (the XDG pictures folder), symbolic links
// resolved; the home folder when the system names none.
std::string picturesFolder();

// The folders the iPhoto panel may show: Pictures, its parent, its parent's parent.
std::array<std::string, 3> iPhotoFolderpath(const std::string& pictures);

// The iPhoto panel's test (shouldEnableURL and validateURL alike): one of the
// three folders, or an item named "iPhoto Library" with any extension.
bool iPhotoPanelAccepts(const std::string& path, const std::array<std::string, 3>& folders);

// The alert's texts for the selected pop-up item; nothing for another title.
struct AlertTexts {
  std::string message;
  std::string informative;
};
std::optional<AlertTexts> chageAlertText(const std::string& itemTitle);

// Stores the chosen library under "iPhotoURL" and synchronizes.
void storeIPhotoBookmark(platform::UserDefaults& defaults, const std::string& path);
// The stored library when there is one and it can be read (the access grant).
std::optional<std::string> makeBookMarkURLAccessible(const platform::UserDefaults& defaults);

}  // namespace classic
