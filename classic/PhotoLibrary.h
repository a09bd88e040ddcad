#pragma once
// Photo library sources: the Pictures folder (or a folder in it), a photo
// manager's library folder (Shotwell's, digiKam's), the remembered choice
// under "iPhotoURL" and the source-choice texts. The remembered choice is the
// library's path (bytes); access is granted when it is readable.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/UserDefaults.h"

namespace classic {

// The two sources of the pop-up: the remembered one with the restricted
// panel, and any library with the open panel.
inline constexpr const char* kIPhotoLibraryItem = "Pictures Folder";
inline constexpr const char* kNewPhotoAppLibraryItem = "Photo Manager Library";

// The user's Pictures folder (the XDG pictures folder), symbolic links
// resolved; the home folder when the system names none.
std::string picturesFolder();

// The folders the iPhoto panel may show: Pictures, its parent, its parent's parent.
std::array<std::string, 3> iPhotoFolderpath(const std::string& pictures);

// The library folders of the photo managers found for this user: Shotwell's
// data folder, and digiKam's database and album folders named in its rc file.
std::vector<std::string> photoManagerLibraries();

// The restricted panel's test (shouldEnableURL and validateURL alike): one of
// the three folders, anything inside the Pictures folder (the first), or one
// of the given library folders or anything inside one.
bool iPhotoPanelAccepts(const std::string& path, const std::array<std::string, 3>& folders,
                        const std::vector<std::string>& libraries = {});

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
