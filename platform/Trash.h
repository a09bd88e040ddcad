#pragma once
// Moving items to the trash the freedesktop.org way, so file managers can
// list and restore them: the home trash
// ($XDG_DATA_HOME/Trash) for items on its file system, else the trash at the
// top of the item's own mount ($topdir/.Trash/$uid when that is a valid shared
// trash, else $topdir/.Trash-$uid). Items never cross file systems: an item
// whose mount offers no usable trash is refused, not copied.
//
// Written here rather than through QFile::moveToTrash, which on Qt 6.4 cannot
// take names that are not UTF-8 and, without the data folder, moves the item
// into the current folder.
#include <sys/types.h>

#include <string>

namespace platform {

// What a caller just found of an entry: its device and its folder.
struct FoundEntry {
  dev_t device = 0;
  dev_t folderDevice = 0;
  ino_t folderInode = 0;
};

struct TrashResult {
  bool ok = false;
  std::string trashedPath;  // where the item now is (…/Trash/files/name)
  std::string infoPath;     // its record (…/Trash/info/name.trashinfo)
  std::string error;        // why it stayed where it was
};

class Trash {
 public:
  virtual ~Trash() = default;
  virtual TrashResult moveToTrash(const std::string& path) = 0;
  // The entry `name` of an open folder, known as `path`: what the caller
  // just checked is what moves, whatever the path now leads to.
  virtual TrashResult moveEntryToTrash(int parentFd, const std::string& name, const std::string& path) {
    (void)parentFd;
    (void)name;
    return moveToTrash(path);
  }
  // The same for an entry the caller has just looked at through `parentFd`.
  virtual TrashResult moveFoundEntryToTrash(int parentFd, const std::string& name, const std::string& path,
                                            const FoundEntry& found) {
    (void)found;
    return moveEntryToTrash(parentFd, name, path);
  }
};

// The trash described above.
class FreedesktopTrash final : public Trash {
 public:
  TrashResult moveToTrash(const std::string& path) override;
  TrashResult moveEntryToTrash(int parentFd, const std::string& name, const std::string& path) override;
  TrashResult moveFoundEntryToTrash(int parentFd, const std::string& name, const std::string& path,
                                    const FoundEntry& found) override;
};

Trash& systemTrash();

// The trash folder (holding files/ and info/) that would take the item,
// created when missing; empty with `error` set when there is none.
std::string trashFolderFor(const std::string& path, std::string* error = nullptr);

}  // namespace platform
