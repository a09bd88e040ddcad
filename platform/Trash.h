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

#include <memory>
#include <string>

namespace platform {

// What a caller just found of an entry: its device and its folder.
struct FoundEntry {
  dev_t device = 0;
  dev_t folderDevice = 0;
  ino_t folderInode = 0;
  bool operator==(const FoundEntry&) const = default;
};

struct TrashResult {
  bool ok = false;
  std::string trashedPath;  // where the item now is (…/Trash/files/name)
  std::string infoPath;     // its record (…/Trash/info/name.trashinfo)
  std::string error;        // why it stayed where it was
};

struct TrashFolders;

// A name taken in a trash ahead of the move: its record is written (the
// record is what claims a name), the item is not moved yet. The record goes
// again when the claim is dropped unused.
class TrashClaim {
 public:
  TrashClaim() = default;
  ~TrashClaim() { release(); }
  TrashClaim(TrashClaim&& o) noexcept;
  TrashClaim& operator=(TrashClaim&& o) noexcept;
  TrashClaim(const TrashClaim&) = delete;
  TrashClaim& operator=(const TrashClaim&) = delete;
  explicit operator bool() const { return folders_ != nullptr; }
  // Removes the record; nothing when used or empty.
  void release();

 private:
  friend class FreedesktopTrash;
  std::shared_ptr<const TrashFolders> folders_;
  std::string taken;  // the name in files/, and of the record in info/ without ".trashinfo"
  std::string path;
  FoundEntry found;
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
  // A claim for the item at `path`, found as `found`, made ahead of its move
  // (from any thread); empty when this trash makes none or the item must be
  // placed at its move.
  virtual TrashClaim claimFor(const std::string& path, const FoundEntry& found) {
    (void)path;
    (void)found;
    return {};
  }
  // The move under a claim for this very entry; any other way (the claim
  // dropped) when the claim does not fit or its name was taken meanwhile.
  virtual TrashResult moveClaimedEntry(TrashClaim& claim, int parentFd, const std::string& name,
                                       const std::string& path, const FoundEntry& found) {
    claim.release();
    return moveFoundEntryToTrash(parentFd, name, path, found);
  }
};

// The trash described above.
class FreedesktopTrash final : public Trash {
 public:
  TrashResult moveToTrash(const std::string& path) override;
  TrashResult moveEntryToTrash(int parentFd, const std::string& name, const std::string& path) override;
  TrashResult moveFoundEntryToTrash(int parentFd, const std::string& name, const std::string& path,
                                    const FoundEntry& found) override;
  TrashClaim claimFor(const std::string& path, const FoundEntry& found) override;
  TrashResult moveClaimedEntry(TrashClaim& claim, int parentFd, const std::string& name, const std::string& path,
                               const FoundEntry& found) override;
};

Trash& systemTrash();

// The trash folder (holding files/ and info/) that would take the item,
// created when missing; empty with `error` set when there is none.
std::string trashFolderFor(const std::string& path, std::string* error = nullptr);

}  // namespace platform
