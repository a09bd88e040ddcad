#pragma once
// The proof removal needs before it destroys a copy: the kept copy holds the
// same bytes. A digest match is not proof (collisions can be made on purpose),
// so files are compared byte for byte.
#include <QtGlobal>
#include <string>
#include <vector>

#include "platform/ItemAt.h"

namespace removal {

inline constexpr const char* kContentsDiffer = QT_TRANSLATE_NOOP("removal::Remover", "contents differ from the kept copy");
inline constexpr const char* kSameEntry = QT_TRANSLATE_NOOP("removal::Remover", "the same item as the kept copy, reached by another path");
inline constexpr const char* kNested = QT_TRANSLATE_NOOP("removal::Remover", "one copy lies inside the other");

// One item of a folder copy as the comparison saw it: only what is recorded
// here may be deleted afterwards.
struct CheckedItem {
  std::string name;
  platform::ItemStat stat;
  std::vector<CheckedItem> children;  // a folder's entries
};

struct ContentMatch {
  bool same = false;
  std::string reason;  // why not, for the user
  // Folders: each regular file of the copy with the kept file it equals.
  std::vector<std::pair<std::string, std::string>> filePairs;
  // Folders: the copy's tree as compared.
  CheckedItem tree;
};

// What a folder comparison lets through.
enum class FolderUse {
  Destroy,  // deleted afterwards: special files and mount points stop it
  Move,     // moved whole (the trash): mount points stop it
};

// Two regular files, each an entry of an open folder, byte for byte (hard
// links of one file are equal at once). Each side must be the item given and
// stay unchanged while it is read. Paths are for the messages.
ContentMatch compareFilesAt(int copyDir, const std::string& copyName, const platform::ItemStat& copySeen,
                            const std::string& copyPath, int keptDir, const std::string& keptName,
                            const platform::ItemStat& keptSeen, const std::string& keptPath);

// Whether the open folder `kept` holds everything the open folder `copy`
// holds, so deleting `copy` loses nothing. Each item of the copy, hidden ones
// included, needs an equal item of its own in the kept folder: files byte for
// byte, links by target, sub-folders by the same rule, sockets, FIFOs and
// devices by exact name and kind. Items are paired by name first, then
// files, links and folders by content. The kept folder may hold more. A copy
// reaching into another mount is refused.
ContentMatch folderHeldAt(int copyFd, const std::string& copyPath, int keptFd, const std::string& keptPath,
                          FolderUse use);

// The same by path, for callers without descriptors.
ContentMatch compareFiles(const std::string& copy, const std::string& kept);
ContentMatch folderHeldBy(const std::string& copy, const std::string& kept);

// kSameEntry or kNested when the two paths lead to one item or one lies
// inside the other; empty otherwise.
std::string overlapOf(const std::string& copy, const std::string& kept);

// Records everything below an open folder without comparing it, under the
// same rules for mounts (and, to destroy, special files); false with `why`.
bool recordFolder(int fd, const std::string& path, FolderUse use, CheckedItem& tree, std::string& why);

// Whether the open folder still holds exactly what was compared: every entry
// recorded and unchanged, nothing new. `why` names what differs.
bool stillAsChecked(int dirFd, const CheckedItem& checked, const std::string& path, std::string& why);

// The first folder of the tree (the open folder included) whose entries
// cannot be deleted, with the reason; empty when every one can. Checked
// before deleting, so that a folder is rarely left half deleted.
std::string firstUndeletable(int dirFd, const CheckedItem& checked, const std::string& path);

// Deletes the entries of the open folder that were compared, deepest first,
// each looked at again right before it goes; stops at the first entry that
// is new, changed or cannot be deleted. 0, or the errno value (-1 for a
// changed entry) with `why` saying what stopped it. The folder itself stays.
int deleteAsChecked(int dirFd, const CheckedItem& checked, const std::string& path, std::string& why);

}  // namespace removal
