#include "removal/Remover.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/Extents.h"
#include "platform/FileFacts.h"
#include "platform/FileOps.h"
#include "platform/ItemAt.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/RemovableMedia.h"
#include "removal/Texts.h"
#include "platform/RemovalLock.h"
#include "platform/Trash.h"
#include "removal/ContentCheck.h"
#include "removal/FileSystemLimits.h"
#include "removal/Journal.h"
#include "removal/ProofAhead.h"

namespace removal {

using engine::duplicateFile;
using engine::duplicates;

const std::vector<std::pair<RemovalMethod, std::string>>& removalChoices() {
  static const std::vector<std::pair<RemovalMethod, std::string>> choices = {
      {RemovalMethod::MoveToTrash, QT_TRANSLATE_NOOP("removal::Remover", "Move to Trash")},
      {RemovalMethod::PermanentDelete, QT_TRANSLATE_NOOP("removal::Remover", "Permanent Delete")},
      {RemovalMethod::Alias, QT_TRANSLATE_NOOP("removal::Remover", "Replace with Alias")},
      {RemovalMethod::SymLink, QT_TRANSLATE_NOOP("removal::Remover", "Replace with Symlink")},
      {RemovalMethod::HardLink, QT_TRANSLATE_NOOP("removal::Remover", "Replace with Hardlink")},
      {RemovalMethod::Clone, QT_TRANSLATE_NOOP("removal::Remover", "Replace with Clone")},
  };
  return choices;
}

namespace {

std::string shown(const std::string& path) { return platform::displayText(path); }

template <class... Args>
std::string say(const char* text, const Args&... args) {
  return texts::translated("removal::Remover", text, args...);
}

bool isReplace(RemovalMethod m) {
  return m == RemovalMethod::Alias || m == RemovalMethod::SymLink || m == RemovalMethod::HardLink ||
         m == RemovalMethod::Clone;
}

using Selected = std::unordered_set<const duplicateFile*>;

// The copy the replace methods link to and the deleting methods compare
// with: the group's original when it is not selected, else its oldest
// unselected copy (listAll is oldest first). Null when every copy is selected.
std::shared_ptr<duplicateFile> keptCopyOf(const duplicates& group, const Selected& selected) {
  for (const auto& c : group.listAll)
    if (c->urlFile == group.original && !selected.count(c.get())) return c;
  for (const auto& c : group.listAll)
    if (!selected.count(c.get())) return c;
  return nullptr;
}

// The copy a replace method keeps when every copy of the group is selected.
std::shared_ptr<duplicateFile> originalOf(const duplicates& group) {
  for (const auto& c : group.listAll)
    if (c->urlFile == group.original) return c;
  return group.listAll.empty() ? nullptr : group.listAll.front();
}

// A copy reached by descriptor: the folder that holds it, opened one name at
// a time without following links, its exact name there, and how it looks.
struct Spot {
  platform::UniqueFd parent;
  platform::ItemStat parentStat;
  std::string name;
  platform::ItemStat st;
};

bool seenAs(const engine::FileIdentity& seen, const platform::ItemStat& now) {
  if (!seen.known || seen.device != now.device || seen.inode != now.inode) return false;
  switch (seen.kind) {
    case platform::ItemKind::Regular:
      return now.isRegular() && seen.dataSize == now.size && seen.modifiedNanos == now.modifiedNanos &&
             seen.changedNanos == now.changedNanos;
    case platform::ItemKind::Folder:
    case platform::ItemKind::Package:
      return now.isDir() && seen.modifiedNanos == now.modifiedNanos;
    default:
      return false;
  }
}

// The names of the folders met in one run, read once each: many copies
// share a folder, and whether a name is spelled as its folder lists it does
// not change when other entries go. Shared by the run's threads.
class FolderNames {
 public:
  int isExact(int dirFd, const platform::ItemStat& folder, const std::string& name, bool& exact) {
    const auto key = std::make_pair(folder.device, folder.inode);
    {
      std::shared_lock<std::shared_mutex> lock(mutex_);
      auto it = names_.find(key);
      if (it != names_.end() && it->second.count(name)) {
        exact = true;
        return 0;
      }
    }
    // Unknown folder, or an entry made since it was read.
    std::vector<std::string> list;
    if (int rc = platform::listNames(dirFd, list)) return rc;
    std::unordered_set<std::string> fresh(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    exact = fresh.count(name) > 0;
    std::unique_lock<std::shared_mutex> lock(mutex_);
    names_[key] = std::move(fresh);
    return 0;
  }

 private:
  std::shared_mutex mutex_;
  std::map<std::pair<dev_t, ino_t>, std::unordered_set<std::string>> names_;
};

thread_local FolderNames* folderNames = nullptr;

// The folders that held copies in one run, by path, each reached once by
// the full walk with every name on the way spelled exactly. Many copies
// share a folder: the next one opens it in one call that follows no link,
// and takes it only when it is still that folder; else it walks again.
class ParentFolders {
 public:
  bool known(const std::string& folder, platform::ItemStat& out) {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    auto it = folders_.find(folder);
    if (it == folders_.end()) return false;
    out = it->second;
    return true;
  }
  void remember(const std::string& folder, const platform::ItemStat& st) {
    std::unique_lock<std::shared_mutex> lock(mutex_);
    folders_[folder] = st;
  }

 private:
  std::shared_mutex mutex_;
  std::unordered_map<std::string, platform::ItemStat> folders_;
};

thread_local ParentFolders* parentFolders = nullptr;

// The folder that holds `path`, opened without following links, and how it
// looks now.
int openParentOf(const std::string& path, platform::UniqueFd& parent, platform::ItemStat& parentStat,
                 std::string& name, const std::function<int(int, const std::string&)>& spelled) {
  std::string folder;
  if (parentFolders) {
    const std::string absolute = platform::absoluteNormalPath(path);
    const size_t cut = absolute.rfind('/');
    if (absolute != "/" && cut != std::string::npos) {
      folder = cut == 0 ? std::string("/") : absolute.substr(0, cut);
      platform::ItemStat before;
      platform::UniqueFd fd;
      if (parentFolders->known(folder, before) && platform::openFolderPath(folder, fd) == 0 &&
          platform::statOpen(fd.get(), parentStat) == 0 && parentStat.isDir() && parentStat.sameInode(before)) {
        parent = std::move(fd);
        name = absolute.substr(cut + 1);
        return 0;
      }
    }
  }
  if (int rc = platform::openParent(path, parent, name, spelled)) return rc;
  if (int rc = platform::statOpen(parent.get(), parentStat)) return rc;
  if (parentFolders && !folder.empty()) parentFolders->remember(folder, parentStat);
  return 0;
}

// Marks a name on the way that its folder does not list as spelled.
constexpr int kMisspelled = -1;

// Finds the item at `path` as the scan saw it (`seen`); the reason when not.
std::string locateAs(const std::string& path, const engine::FileIdentity& seen, Spot& spot, const char* changed) {
  // Every folder on the way must be spelled as its own folder lists it: a
  // folder that ignores case gives each spelling an identity of its own on
  // some drivers. Folders that cannot be read are taken as they are.
  auto spelled = [](int folderFd, const std::string& part) {
    if (!folderNames) return 0;
    platform::ItemStat folder;
    bool exact = true;
    if (platform::statOpen(folderFd, folder) != 0 || folderNames->isExact(folderFd, folder, part, exact) != 0)
      return 0;
    // A missing folder is a change, not a spelling.
    platform::ItemStat there;
    return exact || platform::statAt(folderFd, part, there) == ENOENT ? 0 : kMisspelled;
  };
  int rc = openParentOf(path, spot.parent, spot.parentStat, spot.name, spelled);
  if (rc == kMisspelled) return kNotExactName;
  if (rc == ENOENT || rc == ELOOP || rc == ENOTDIR) return changed;
  if (rc) return say(QT_TRANSLATE_NOOP("removal::Remover", "cannot open the folder of %1: %2"), shown(path), platform::errorText(rc));
  bool exact = false;
  rc = folderNames ? folderNames->isExact(spot.parent.get(), spot.parentStat, spot.name, exact)
                   : platform::isExactEntry(spot.parent.get(), spot.name, exact);
  if (rc)
    return say(QT_TRANSLATE_NOOP("removal::Remover", "cannot read the folder of %1: %2"), shown(path), platform::errorText(rc));
  rc = platform::statAt(spot.parent.get(), spot.name, spot.st);
  if (rc == ENOENT) return changed;
  if (rc) return say(QT_TRANSLATE_NOOP("removal::Remover", "cannot examine %1: %2"), shown(path), platform::errorText(rc));
  // A folder that ignores case opens other spellings of a name as well.
  if (!exact) return kNotExactName;
  if (!seenAs(seen, spot.st)) return changed;
  return {};
}

// Removal changes the seen change time of a copy's other names while the
// proofs ahead read them.
std::shared_mutex seenMutex;

std::string locate(const duplicateFile& copy, Spot& spot, const char* changed) {
  engine::FileIdentity seen;
  {
    std::shared_lock<std::shared_mutex> lock(seenMutex);
    seen = copy.seen;
  }
  return locateAs(copy.urlFile, seen, spot, changed);
}

// A file copy and its kept file found ahead of the copy's turn (folders
// opened, names and identities checked), and whether they were proved
// equal then. At the turn each is taken only if its folder descriptor still
// shows it exactly as found, the proof only while both are.
struct Proof {
  bool mineFound = false, theirsFound = false, same = false;
  const duplicateFile* kept = nullptr;
  Spot mine, theirs;
  platform::ItemStat mineSeen, theirsSeen;
  platform::TrashClaim claim;  // the trash's name and record, made ahead; dropped unless used
  // Folders done with at the turn: closed by the worker that takes the slot
  // next, off the run's own thread.
  std::vector<platform::UniqueFd> spent;
};

// The file found ahead, if its folder still shows it unchanged; else found
// anew, which tells the true reason.
std::string locateAgain(const duplicateFile& copy, bool found, Spot& ahead, Spot& spot, const char* changed) {
  platform::ItemStat now;
  if (found && platform::statAt(ahead.parent.get(), ahead.name, now) == 0 && now.sameAs(ahead.st)) {
    spot = std::move(ahead);
    return {};
  }
  return locate(copy, spot, changed);
}

// Still what was checked, looked at through the same folder descriptor.
bool stillThere(const Spot& spot) {
  platform::ItemStat now;
  if (platform::statAt(spot.parent.get(), spot.name, now) != 0) return false;
  return spot.st.isDir() ? now.sameInode(spot.st) && now.type == spot.st.type &&
                               now.modifiedNanos == spot.st.modifiedNanos
                         : now.sameAs(spot.st);
}

// A folder copy renamed aside in its own folder, out of reach of anything
// that writes by its name.
struct Aside {
  std::string name;
  platform::UniqueFd fd;
  std::string path;
};

// A freedesktop link entry: file managers open the kept copy through it.
// On a removable disk the URL is a reference relative to the entry's folder.
std::string aliasEntry(const std::string& copy, const std::string& target, const std::string& linkText) {
  std::string name;
  for (char c : shown(platform::lastPathComponent(copy))) {
    switch (c) {
      case '\\': name += "\\\\"; break;
      case '\n': name += "\\n"; break;
      case '\r': name += "\\r"; break;
      case '\t': name += "\\t"; break;
      default: name += c;
    }
  }
  return "[Desktop Entry]\nVersion=1.0\nType=Link\nName=" + name +
         "\nURL=" +
         (linkText.empty() || linkText[0] == '/' ? platform::fileUrlFromPath(platform::absoluteNormalPath(target))
                                                 : platform::percentEncodePath(linkText)) +
         "\n";
}


// Makes an item under a fresh hidden name (`create` makes it in the folder).
int makeTemporary(const std::string& near, const std::function<int(const std::string&)>& create, std::string& made) {
  int rc = EEXIST;
  for (int attempt = 0; attempt < 100 && rc == EEXIST; ++attempt) {
    const std::string name = platform::temporaryName(near);
    rc = create(name);
    if (rc == 0) made = name;
  }
  return rc;
}

struct Step {
  RemovalMethod method;
  bool dryRun;
  bool bySize;
  platform::Trash& trashCan;
  const Selected& selected;
  RemovalOutcome& out;
  const duplicateFile& copy;
  const std::function<void(const std::string&)>& beforeAct;
  Proof* proof;
  FileSystemLimits* limits = nullptr;

  void fail(std::string reason) {
    out.state = OutcomeState::Failed;
    out.reason = std::move(reason);
  }
  void skip(std::string reason) {
    out.state = OutcomeState::Skipped;
    out.reason = std::move(reason);
  }
  // Already in the state the method makes (holds no extra space): not a failure.
  void leaveAlone(std::string reason) {
    out.state = OutcomeState::Kept;
    out.reason = std::move(reason);
  }
  // Takes away an item the step made in `folder` (open as `dir`); the text
  // to add to the reason when it stays there.
  static std::string dropMade(int dir, const std::string& name, const std::string& folder) {
    const int rc = platform::unlinkAt(dir, name);
    if (rc == 0 || rc == ENOENT) return {};
    const std::string where = shown(platform::joinPath(folder, name));
    platform::logf("temporary item left at %s: %s", where.c_str(), platform::errorText(rc).c_str());
    return say(kTemporaryLeft, where, platform::errorText(rc));
  }
  std::string folderOfCopy() const { return platform::stringByDeletingLastPathComponent(copy.urlFile); }
  // The log line for a copy that stays, by method and stage.
  void logNotRemoved(const std::string& why) const {
    switch (method) {
      case RemovalMethod::MoveToTrash:
      case RemovalMethod::PermanentDelete:
        platform::logf("file %s not removed", shown(copy.urlFile).c_str());
        break;
      case RemovalMethod::Alias:
      case RemovalMethod::SymLink:
        platform::logf("error removing %s", (shown(copy.urlFile) + ": " + why).c_str());
        break;
      case RemovalMethod::HardLink:
      case RemovalMethod::Clone:
        platform::logLine("error removing");
        break;
    }
  }
  void logLinkFailure(const std::string& why) const {
    platform::logf("erroring for file alising %s with error %s", shown(copy.urlFile).c_str(), why.c_str());
  }
  void refuse(std::string reason) {
    skip(std::move(reason));
    logNotRemoved(out.reason);
  }
  void act(const std::string& where) const {
    if (beforeAct) beforeAct(where);
  }

  // A kind of link this run already found the copy's file system cannot hold.
  bool refusedHere(dev_t device, LinkKind kind) {
    const std::string why = limits ? limits->linkRefusal(device, kind) : std::string();
    if (!why.empty()) skip(why);
    return !why.empty();
  }

  // What a link at the copy's place names: the kept copy's absolute path,
  // or on a removable disk holding both, the path from the link's folder.
  std::string linkText(const duplicateFile& target, const Spot& mine, const Spot& theirs) const {
    const std::string to = platform::absoluteNormalPath(target.urlFile);
    if (!limits || mine.parentStat.device != theirs.parentStat.device) return to;
    const std::string from = platform::absoluteNormalPath(copy.urlFile);
    const std::string mount = limits->removableMount(mine.parentStat.device, platform::stringByDeletingLastPathComponent(from));
    auto inside = [&](const std::string& path) {
      return !mount.empty() && (mount == "/" || (path.compare(0, mount.size(), mount) == 0 && path.size() > mount.size() &&
                                                 path[mount.size()] == '/'));
    };
    return inside(from) && inside(to) ? platform::relativeLinkText(from, to) : to;
  }

  // The kept copy found as the scan saw it, and not the copy itself by any
  // means: one folder entry, one folder, or one lying inside the other.
  bool keptFound(const duplicateFile& kept, const Spot& mine, Spot& theirs, const char* changed) {
    out.target = kept.urlFile;
    const bool ahead = proof && proof->kept == &kept;
    if (std::string why = ahead ? locateAgain(kept, proof->theirsFound, proof->theirs, theirs, changed)
                                : locate(kept, theirs, changed);
        !why.empty()) {
      refuse(why);
      return false;
    }
    if (mine.parentStat.sameInode(theirs.parentStat) && mine.name == theirs.name) {
      refuse(kSameEntry);
      return false;
    }
    if (mine.st.isDir() != theirs.st.isDir() || mine.st.type != theirs.st.type) {
      refuse(say(QT_TRANSLATE_NOOP("removal::Remover", "not the same kind of item as the kept copy")));
      return false;
    }
    if (mine.st.isDir() || mine.st.sameInode(theirs.st)) {
      std::string overlap = mine.st.sameInode(theirs.st) && mine.st.isDir() ? kSameEntry : overlapOf(copy.urlFile, kept.urlFile);
      if (!overlap.empty()) {
        refuse(overlap);
        return false;
      }
    }
    return true;
  }

  // Proves a file copy equal to the kept file.
  bool fileHeld(const Spot& mine, const Spot& theirs, const duplicateFile& kept) {
    if (proof && proof->same && proof->mineSeen.sameAs(mine.st) && proof->theirsSeen.sameAs(theirs.st)) return true;
    const ContentMatch m = compareFilesAt(mine.parent.get(), mine.name, mine.st, copy.urlFile, theirs.parent.get(),
                                          theirs.name, theirs.st, kept.urlFile);
    if (!m.same) refuse(m.reason);
    return m.same;
  }

  bool takeAside(Spot& mine, Aside& aside) {
    if (int rc = platform::renameAside(mine.parent.get(), mine.name, aside.name)) {
      refuse(say(QT_TRANSLATE_NOOP("removal::Remover", "cannot move the copy aside: %1"), platform::errorText(rc)));
      return false;
    }
    aside.path = platform::joinPath(platform::stringByDeletingLastPathComponent(copy.urlFile), aside.name);
    platform::ItemStat now;
    const int rc = platform::openFolderAt(mine.parent.get(), aside.name, aside.fd);
    if (rc || platform::statOpen(aside.fd.get(), now) != 0 || !now.sameInode(mine.st)) {
      const std::string left = putBack(mine, aside);
      refuse((rc ? say(QT_TRANSLATE_NOOP("removal::Remover", "cannot open the copy: %1"), platform::errorText(rc)) : std::string(kChangedSinceScan)) + left);
      return false;
    }
    return true;
  }

  // The folder back under its own name; what to tell when it cannot be.
  std::string putBack(const Spot& mine, Aside& aside) {
    aside.fd.reset();
    if (platform::renameNoReplaceAt(mine.parent.get(), aside.name, mine.parent.get(), mine.name) == 0) return {};
    return say(QT_TRANSLATE_NOOP("removal::Remover", "; what remains is at %1"), shown(aside.path));
  }

  // Compares a folder copy moved aside with the kept folder and makes sure
  // nothing changed in it since; the tree to delete.
  bool folderHeld(Spot& mine, Aside& aside, const Spot& theirs, const duplicateFile* kept, CheckedItem& tree) {
    std::string why;
    bool ok;
    if (kept) {
      platform::UniqueFd keptFd;
      platform::ItemStat now;
      int rc = platform::openFolderAt(theirs.parent.get(), theirs.name, keptFd);
      if (rc || platform::statOpen(keptFd.get(), now) != 0 || !now.sameInode(theirs.st)) {
        why = rc ? cannotCompare(kept->urlFile, rc) : std::string(kKeptChangedSinceScan);
        ok = false;
      } else {
        ContentMatch m = folderHeldAt(aside.fd.get(), copy.urlFile, keptFd.get(), kept->urlFile, FolderUse::Destroy);
        ok = m.same;
        why = m.reason;
        tree = std::move(m.tree);
      }
    } else {
      ok = recordFolder(aside.fd.get(), copy.urlFile, FolderUse::Destroy, tree, why);
    }
    if (ok) {
      act(aside.path);
      ok = stillAsChecked(aside.fd.get(), tree, copy.urlFile, why);
    }
    if (ok) {
      // Found now, nothing of the copy is deleted yet.
      const std::string locked = firstUndeletable(aside.fd.get(), tree, copy.urlFile);
      if (!locked.empty()) {
        ok = false;
        why = say(QT_TRANSLATE_NOOP("removal::Remover", "cannot delete %1"), locked);
      }
    }
    if (!ok) {
      const std::string left = putBack(mine, aside);
      refuse(why + left);
    }
    return ok;
  }

  static std::string cannotCompare(const std::string& path, int rc) {
    return say(QT_TRANSLATE_NOOP("removal::Remover", "cannot be compared with the kept copy (%1: %2)"), shown(path), platform::errorText(rc));
  }

  // Deletes what was compared, then the emptied folder. On failure the rest
  // goes back under the copy's name and the reason says what is left.
  bool deleteAside(Spot& mine, Aside& aside, const CheckedItem& tree) {
    std::string why;
    int rc = deleteAsChecked(aside.fd.get(), tree, copy.urlFile, why);
    if (rc == 0 && (rc = platform::removeFolderAt(mine.parent.get(), aside.name))) {
      why = rc == ENOTEMPTY ? say(QT_TRANSLATE_NOOP("removal::Remover", "%1 gained an entry during the removal"), shown(copy.urlFile))
                            : shown(copy.urlFile) + ": " + platform::errorText(rc);
    }
    if (rc == 0) return true;
    const std::string left = putBack(mine, aside);
    fail(say(QT_TRANSLATE_NOOP("removal::Remover", "only partly deleted (%1)"), why) +
         (left.empty() ? say(QT_TRANSLATE_NOOP("removal::Remover", "; what remains is back at %1"), shown(copy.urlFile)) : left));
    logNotRemoved(out.reason);
    return false;
  }

  void moveToTrash(const duplicates& group, Spot& mine) {
    Spot theirs;
    const auto kept = keptCopyOf(group, selected);
    if (kept && !keptFound(*kept, mine, theirs, kKeptChangedSinceScan)) return;
    if (mine.st.isDir()) {
      // The trash takes the folder whole: nothing of another mount may go
      // with it, and a size match must hold up first.
      platform::UniqueFd fd;
      platform::ItemStat now;
      int rc = platform::openFolderAt(mine.parent.get(), mine.name, fd);
      if (rc || platform::statOpen(fd.get(), now) != 0 || !now.sameInode(mine.st))
        return refuse(rc ? say(QT_TRANSLATE_NOOP("removal::Remover", "cannot open the copy: %1"), platform::errorText(rc)) : std::string(kChangedSinceScan));
      std::string why;
      bool ok;
      CheckedItem tree;
      if (bySize && kept) {
        platform::UniqueFd keptFd;
        rc = platform::openFolderAt(theirs.parent.get(), theirs.name, keptFd);
        if (rc) return refuse(cannotCompare(kept->urlFile, rc));
        ContentMatch m = folderHeldAt(fd.get(), copy.urlFile, keptFd.get(), kept->urlFile, FolderUse::Move);
        ok = m.same;
        why = m.reason;
        tree = std::move(m.tree);
      } else {
        ok = recordFolder(fd.get(), copy.urlFile, FolderUse::Move, tree, why);
      }
      if (!ok) return refuse(why);
      if (dryRun) return done();
      act(copy.urlFile);
      if (!stillAsChecked(fd.get(), tree, copy.urlFile, why)) return refuse(why);
      if (!stillThere(mine) || (kept && !stillThere(theirs)))
        return refuse(stillThere(mine) ? kKeptChangedSinceScan : kChangedSinceScan);
      return trashNow(mine);
    } else if (bySize && kept && !fileHeld(mine, theirs, *kept)) {
      return;
    }
    if (dryRun) return done();
    act(copy.urlFile);
    if (!stillThere(mine) || (kept && !stillThere(theirs)))
      return refuse(stillThere(mine) ? kKeptChangedSinceScan : kChangedSinceScan);
    trashNow(mine);
    if (proof) {
      proof->spent.push_back(std::move(mine.parent));
      proof->spent.push_back(std::move(theirs.parent));
    }
  }

  void trashNow(const Spot& mine) {
    const platform::FoundEntry found{mine.st.device, mine.parentStat.device, mine.parentStat.inode};
    const platform::TrashResult r =
        proof && proof->claim ? trashCan.moveClaimedEntry(proof->claim, mine.parent.get(), mine.name, copy.urlFile, found)
                              : trashCan.moveFoundEntryToTrash(mine.parent.get(), mine.name, copy.urlFile, found);
    if (r.ok) {
      out.trashEntry = r.trashedPath;
      return done();
    }
    fail(say(QT_TRANSLATE_NOOP("removal::Remover", "cannot move to the trash: %1"), r.error));
    logNotRemoved(r.error);
  }

  void destroy(const duplicates& group, Spot& mine) {
    Spot theirs;
    const auto kept = keptCopyOf(group, selected);
    if (kept) {
      if (!keptFound(*kept, mine, theirs, kKeptChangedSinceScan)) return;
      if (!mine.st.isDir() && !fileHeld(mine, theirs, *kept)) return;
    }
    if (dryRun) {
      if (mine.st.isDir()) {
        // Compared in place: a dry run renames nothing.
        platform::UniqueFd fd, keptFd;
        std::string why;
        bool ok;
        int rc = platform::openFolderAt(mine.parent.get(), mine.name, fd);
        if (rc) return refuse(say(QT_TRANSLATE_NOOP("removal::Remover", "cannot open the copy: %1"), platform::errorText(rc)));
        if (kept) {
          if ((rc = platform::openFolderAt(theirs.parent.get(), theirs.name, keptFd)))
            return refuse(cannotCompare(kept->urlFile, rc));
          ContentMatch m = folderHeldAt(fd.get(), copy.urlFile, keptFd.get(), kept->urlFile, FolderUse::Destroy);
          ok = m.same;
          why = m.reason;
        } else {
          CheckedItem tree;
          ok = recordFolder(fd.get(), copy.urlFile, FolderUse::Destroy, tree, why);
        }
        if (!ok) return refuse(why);
      }
      return done();
    }
    if (!mine.st.isDir()) {
      act(copy.urlFile);
      if (!stillThere(mine)) return refuse(kChangedSinceScan);
      if (kept && !stillThere(theirs)) return refuse(kKeptChangedSinceScan);
      const int rc = platform::unlinkAt(mine.parent.get(), mine.name);
      if (rc == 0) return done();
      fail(say(QT_TRANSLATE_NOOP("removal::Remover", "cannot delete: %1"), platform::errorText(rc)));
      return logNotRemoved(out.reason);
    }
    Aside aside;
    CheckedItem tree;
    if (!takeAside(mine, aside) || !folderHeld(mine, aside, theirs, kept.get(), tree)) return;
    if (kept && !stillThere(theirs)) return refuse(kKeptChangedSinceScan + putBack(mine, aside));
    if (deleteAside(mine, aside, tree)) done();
  }

  void replace(const duplicateFile& target, Spot& mine) {
    Spot theirs;
    if (!keptFound(target, mine, theirs, kTargetChangedSinceScan)) return;
    if (method == RemovalMethod::HardLink) {
      if (mine.st.sameInode(theirs.st) && !mine.st.isDir()) return leaveAlone(kAlreadyHardLinked);
      if (mine.st.device != theirs.st.device) {
        fail(kNotSameFileSystem);
        return logLinkFailure(kNotSameFileSystem);
      }
      if (refusedHere(mine.st.device, LinkKind::Hard)) return;
      if (mine.st.isDir()) return hardLinkFolder(target);
    }
    if (method == RemovalMethod::SymLink && refusedHere(mine.parentStat.device, LinkKind::Symbolic)) return;
    const bool folder = mine.st.isDir();
    if (!folder && !fileHeld(mine, theirs, target)) return;
    if (dryRun) {
      if (folder) {
        const ContentMatch m = folderHeldBy(copy.urlFile, target.urlFile);
        if (!m.same) return refuse(m.reason);
      }
      return done();
    }
    Aside aside;
    CheckedItem tree;
    if (folder && (!takeAside(mine, aside) || !folderHeld(mine, aside, theirs, &target, tree))) return;
    if (folder && !stillThere(theirs)) return refuse(kTargetChangedSinceScan + putBack(mine, aside));
    if (method == RemovalMethod::Alias) return alias(target, mine, theirs, folder ? &aside : nullptr, tree);

    // The link is made under a temporary name beside the copy, then put in
    // its place: a file is replaced in one rename.
    const std::string targetPath = linkText(target, mine, theirs);
    const int dir = mine.parent.get();
    if (!folder && !stillThere(theirs)) return refuse(kTargetChangedSinceScan);
    std::string made;
    int rc = makeTemporary(mine.name,
                           [&](const std::string& at) {
                             return method == RemovalMethod::SymLink
                                        ? platform::symlinkAt(targetPath, dir, at)
                                        : platform::linkAt(theirs.parent.get(), theirs.name, dir, at);
                           },
                           made);
    const LinkKind kind = method == RemovalMethod::SymLink ? LinkKind::Symbolic : LinkKind::Hard;
    if (rc && rc != EXDEV && limits && limits->linkUnsupported(mine.parentStat.device, dir, kind, rc)) {
      const std::string why = limits->linkRefusal(mine.parentStat.device, kind);
      fail(why + (folder ? putBack(mine, aside) : std::string()));
      return logLinkFailure(why);
    }
    if (rc) {
      const std::string why = rc == EXDEV ? kNotSameFileSystem : platform::errorText(rc);
      const std::string left = folder ? putBack(mine, aside) : std::string();
      fail((method == RemovalMethod::SymLink ? say(QT_TRANSLATE_NOOP("removal::Remover", "cannot make the symbolic link: %1"), why)
                                              : say(QT_TRANSLATE_NOOP("removal::Remover", "cannot make the hard link: %1"), why)) +
           left);
      if (rc == EXDEV) out.reason = kNotSameFileSystem;
      return logLinkFailure(why);
    }
    if (!folder) {
      act(copy.urlFile);
      // A hard link moves its target's change time: it must be that target.
      platform::ItemStat link;
      const bool targetHeld = method == RemovalMethod::HardLink
                                  ? platform::statAt(dir, made, link) == 0 && link.sameInode(theirs.st)
                                  : stillThere(theirs);
      if (!stillThere(mine) || !targetHeld) {
        const std::string left = dropMade(dir, made, folderOfCopy());
        return refuse((stillThere(mine) ? kTargetChangedSinceScan : kChangedSinceScan) + left);
      }
      if ((rc = platform::renameAt(dir, made, dir, mine.name)) == 0) return done();
      const std::string left = dropMade(dir, made, folderOfCopy());
      fail(say(QT_TRANSLATE_NOOP("removal::Remover", "cannot replace the copy: %1"), platform::errorText(rc)) + left);
      return logNotRemoved(out.reason);
    }
    // The folder's name is free while it sits aside.
    if ((rc = platform::renameNoReplaceAt(dir, made, dir, mine.name))) {
      const std::string left = dropMade(dir, made, folderOfCopy());
      fail(say(QT_TRANSLATE_NOOP("removal::Remover", "cannot replace the copy: %1"), platform::errorText(rc)) + left + putBack(mine, aside));
      return logNotRemoved(out.reason);
    }
    std::string why;
    rc = deleteAsChecked(aside.fd.get(), tree, copy.urlFile, why);
    if (rc == 0 && (rc = platform::removeFolderAt(dir, aside.name))) why = shown(copy.urlFile) + ": " + platform::errorText(rc);
    if (rc == 0) return done();
    const std::string linkLeft = dropMade(dir, mine.name, folderOfCopy());
    const std::string left = linkLeft + putBack(mine, aside);
    fail(say(QT_TRANSLATE_NOOP("removal::Remover", "cannot replace the copy: only partly deleted (%1)"), why) +
         (left.empty() ? say(QT_TRANSLATE_NOOP("removal::Remover", "; what remains is back at %1"), shown(copy.urlFile)) : left));
    logNotRemoved(out.reason);
  }

  // A folder cannot be hard-linked; its files can. Each file of the copy
  // becomes a hard link of the kept folder's file of equal bytes, one atomic
  // rename at a time, so the copy holds no space of its own afterwards.
  void hardLinkFolder(const duplicateFile& target) {
    const ContentMatch m = folderHeldBy(copy.urlFile, target.urlFile);
    if (!m.same) {
      skip(m.reason);
      return logNotRemoved(out.reason);
    }
    std::vector<std::pair<std::string, std::string>> pending;
    for (const auto& pair : m.filePairs) {
      auto a = platform::lstatFacts(pair.first), b = platform::lstatFacts(pair.second);
      if (!a || !b || a->device != b->device || a->inode != b->inode) pending.push_back(pair);
    }
    if (pending.empty()) {
      if (m.filePairs.empty()) return skip(say(QT_TRANSLATE_NOOP("removal::Remover", "the folder holds no file to hard-link")));
      return leaveAlone(kAlreadyHardLinked);
    }
    if (dryRun) return done();
    act(copy.urlFile);
    size_t failures = 0;
    std::string firstError, leftBehind;
    bool unsupported = false;
    for (const auto& [mineFile, keptFile] : pending) {
      int rc = 0;
      Spot file, keptSpot;
      rc = platform::openParent(mineFile, file.parent, file.name);
      if (!rc) rc = platform::statAt(file.parent.get(), file.name, file.st);
      if (!rc) rc = platform::openParent(keptFile, keptSpot.parent, keptSpot.name);
      if (!rc) rc = platform::statAt(keptSpot.parent.get(), keptSpot.name, keptSpot.st);
      // Each file as the comparison left it, unless it is already the link.
      std::string made;
      if (!rc) {
        const ContentMatch again = compareFilesAt(file.parent.get(), file.name, file.st, mineFile,
                                                  keptSpot.parent.get(), keptSpot.name, keptSpot.st, keptFile);
        if (!again.same) rc = -1;
      }
      if (!rc)
        rc = makeTemporary(file.name,
                           [&](const std::string& at) {
                             return platform::linkAt(keptSpot.parent.get(), keptSpot.name, file.parent.get(), at);
                           },
                           made);
      if (rc > 0 && rc != EXDEV && limits && limits->linkUnsupported(file.st.device, file.parent.get(), LinkKind::Hard, rc)) {
        unsupported = true;
        break;
      }
      if (!rc) {
        if (!stillThere(file)) {
          rc = -1;
        } else {
          rc = platform::renameAt(file.parent.get(), made, file.parent.get(), file.name);
        }
        if (rc) {
          std::string left = dropMade(file.parent.get(), made, platform::stringByDeletingLastPathComponent(mineFile));
          if (leftBehind.empty()) leftBehind = std::move(left);
        }
      }
      if (rc && !failures++)
        firstError = shown(mineFile) + ": " +
                     (rc == -1 ? std::string(kChangedSinceScan) : rc == EXDEV ? kNotSameFileSystem : platform::errorText(rc));
    }
    if (unsupported) {
      fail(kNoHardLinksHere);
      return logLinkFailure(kNoHardLinksHere);
    }
    if (!failures) return done();
    fail(say(QT_TRANSLATE_NOOP("removal::Remover", "%1 of %2 files could not be hard-linked (%3)"), std::to_string(failures), std::to_string(pending.size()),
             firstError) +
         leftBehind);
    logLinkFailure(out.reason);
  }

  // --- Replace with Clone: the copy keeps its name, permissions and times and
  // comes to share the kept copy's storage. The kernel compares both ranges
  // under its own locks before it shares them, which is the proof here.

  enum class CloneEnd { Shared, AlreadyShared, Refused, Failed, Unsupported };

  CloneEnd cloneFileAt(int copyDir, const std::string& copyName, const platform::ItemStat& copySeen,
                       const std::string& copyPath, int keptDir, const std::string& keptName,
                       const platform::ItemStat& keptSeen, const std::string& keptPath, std::string& why) {
    platform::UniqueFd copyFd, keptFd;
    platform::ItemStat now;
    int rc = platform::openFileAt(copyDir, copyName, copyFd);
    if (rc == 0 && (platform::statOpen(copyFd.get(), now) != 0 || !now.sameAs(copySeen))) rc = -1;
    if (rc) {
      why = rc == -1 || rc == ENOENT ? std::string(kChangedSinceScan) : "cannot open the copy: " + platform::errorText(rc);
      return CloneEnd::Refused;
    }
    rc = platform::openFileAt(keptDir, keptName, keptFd);
    if (rc == 0 && (platform::statOpen(keptFd.get(), now) != 0 || !now.sameAs(keptSeen))) rc = -1;
    if (rc) {
      why = rc == -1 || rc == ENOENT ? std::string(kTargetChangedSinceScan) : cannotCompare(keptPath, rc);
      return CloneEnd::Refused;
    }
    if (copySeen.size != keptSeen.size) {
      why = kContentsDiffer;
      return CloneEnd::Refused;
    }
    const auto mineExtents = platform::fileExtents(copyFd.get());
    const auto keptExtents = mineExtents ? platform::fileExtents(keptFd.get()) : std::nullopt;
    if (keptExtents && platform::sameSharedStorage(*mineExtents, *keptExtents)) return CloneEnd::AlreadyShared;
    if (dryRun) {
      const ContentMatch m = compareFilesAt(copyDir, copyName, copySeen, copyPath, keptDir, keptName, keptSeen, keptPath);
      why = m.reason;
      return m.same ? CloneEnd::Shared : CloneEnd::Refused;
    }
    // Still the items under their names, right before the kernel acts on the descriptors.
    platform::ItemStat atName;
    if (platform::statAt(copyDir, copyName, atName) != 0 || !atName.sameAs(copySeen)) {
      why = kChangedSinceScan;
      return CloneEnd::Refused;
    }
    if (platform::statAt(keptDir, keptName, atName) != 0 || !atName.sameAs(keptSeen)) {
      why = kTargetChangedSinceScan;
      return CloneEnd::Refused;
    }
    const platform::CloneResult r = platform::cloneRange(keptFd.get(), copyFd.get(), copySeen.size);
    switch (r.status) {
      case platform::CloneResult::Status::Done:
        return CloneEnd::Shared;
      case platform::CloneResult::Status::Differs:
        why = kContentsDiffer;
        return CloneEnd::Refused;
      case platform::CloneResult::Status::Unsupported:
        why = cannotShareStorageText(copy.urlFile);
        return CloneEnd::Unsupported;
      case platform::CloneResult::Status::Failed:
        break;
    }
    why = "cannot share storage with the kept copy: " + platform::errorText(r.error);
    return CloneEnd::Failed;
  }

  void cloneInto(const duplicateFile& target, Spot& mine) {
    Spot theirs;
    if (!keptFound(target, mine, theirs, kTargetChangedSinceScan)) return;
    if (mine.st.device != theirs.st.device) {
      fail(kNotSameFileSystem);
      return logLinkFailure(kNotSameFileSystem);
    }
    if (!mine.st.isDir() && mine.st.sameInode(theirs.st)) return leaveAlone(kAlreadyHardLinked);
    if (limits && !limits->canShareStorage(mine.st.device, mine.parent.get()))
      return skip(cannotShareStorageText(copy.urlFile));
    if (mine.st.isDir()) return cloneFolder(target, mine, theirs);
    if (!dryRun) act(copy.urlFile);
    std::string why;
    switch (cloneFileAt(mine.parent.get(), mine.name, mine.st, copy.urlFile, theirs.parent.get(), theirs.name,
                        theirs.st, target.urlFile, why)) {
      case CloneEnd::Shared: return done();
      case CloneEnd::AlreadyShared: return leaveAlone(kAlreadySharesStorage);
      case CloneEnd::Refused: return refuse(why);
      case CloneEnd::Unsupported:
        if (limits) limits->cannotShareStorage(mine.st.device);
        return skip(why);
      case CloneEnd::Failed:
        fail(why);
        return logNotRemoved(why);
    }
  }

  // Each regular file of the folder copy shares the storage of the kept
  // folder's file of exactly the same name; other mounts are not entered.
  void cloneFolder(const duplicateFile& target, const Spot& mine, const Spot& theirs) {
    struct Level {
      platform::UniqueFd copyDir, keptDir;
      std::string copyPath, keptPath;
    };
    std::vector<Level> pending;
    {
      Level top;
      platform::ItemStat a, b;
      int rc = platform::openFolderAt(mine.parent.get(), mine.name, top.copyDir);
      if (rc == 0 && (platform::statOpen(top.copyDir.get(), a) != 0 || !a.sameInode(mine.st))) rc = -1;
      if (rc) return refuse(rc == -1 ? std::string(kChangedSinceScan) : "cannot open the copy: " + platform::errorText(rc));
      rc = platform::openFolderAt(theirs.parent.get(), theirs.name, top.keptDir);
      if (rc == 0 && (platform::statOpen(top.keptDir.get(), b) != 0 || !b.sameInode(theirs.st))) rc = -1;
      if (rc) return refuse(rc == -1 ? std::string(kTargetChangedSinceScan) : cannotCompare(target.urlFile, rc));
      top.copyPath = copy.urlFile;
      top.keptPath = target.urlFile;
      pending.push_back(std::move(top));
    }
    if (!dryRun) act(copy.urlFile);
    size_t files = 0, shared = 0, already = 0, failures = 0;
    bool stop = false;
    std::string firstError;
    auto failed = [&](const std::string& path, const std::string& why) {
      if (!failures++) firstError = shown(path) + ": " + why;
    };
    while (!pending.empty()) {
      Level level = std::move(pending.back());
      pending.pop_back();
      std::vector<std::string> names;
      if (int rc = platform::listNames(level.copyDir.get(), names)) {
        failed(level.copyPath, "cannot read the folder: " + platform::errorText(rc));
        continue;
      }
      std::sort(names.begin(), names.end());
      for (const auto& name : names) {
        const std::string copyPath = platform::joinPath(level.copyPath, name);
        const std::string keptPath = platform::joinPath(level.keptPath, name);
        platform::ItemStat a, b;
        if (platform::statAt(level.copyDir.get(), name, a) != 0 || a.device != mine.st.device) continue;
        if (!a.isDir() && !a.isRegular()) continue;
        if (a.isRegular()) ++files;
        bool exact = false;
        if (platform::isExactEntry(level.keptDir.get(), name, exact) != 0 || !exact ||
            platform::statAt(level.keptDir.get(), name, b) != 0 || b.type != a.type) {
          failed(copyPath, "the kept copy holds no item of exactly this name");
          continue;
        }
        if (a.isDir()) {
          Level next;
          next.copyPath = copyPath;
          next.keptPath = keptPath;
          if (platform::openFolderAt(level.copyDir.get(), name, next.copyDir) != 0 ||
              platform::openFolderAt(level.keptDir.get(), name, next.keptDir) != 0) {
            failed(copyPath, "cannot open the folder");
            continue;
          }
          pending.push_back(std::move(next));
          continue;
        }
        if (a.sameInode(b)) {
          ++already;
          continue;
        }
        std::string why;
        switch (cloneFileAt(level.copyDir.get(), name, a, copyPath, level.keptDir.get(), name, b, keptPath, why)) {
          case CloneEnd::Shared: ++shared; break;
          case CloneEnd::AlreadyShared: ++already; break;
          case CloneEnd::Refused:
          case CloneEnd::Failed: failed(copyPath, why); break;
          case CloneEnd::Unsupported:
            if (limits) limits->cannotShareStorage(mine.st.device);
            if (shared == 0) return skip(why);
            failed(copyPath, why);
            stop = true;
            break;
        }
        if (stop) break;
      }
      if (stop) break;
    }
    if (!failures) {
      if (shared) return done();
      if (already) return leaveAlone(kAlreadySharesStorage);
      return skip("the folder holds no file to share storage with");
    }
    fail(std::to_string(failures) + " of " + std::to_string(files) + " files could not share storage with the kept copy (" +
         firstError + ")");
    logNotRemoved(out.reason);
  }

  // The alias is written first; the copy goes only once it is in place.
  void alias(const duplicateFile& target, Spot& mine, const Spot& theirs, Aside* aside, const CheckedItem& tree) {
    const int dir = mine.parent.get();
    const std::string aliasName = mine.name + ".Alise";
    const std::string aliasPath = copy.urlFile + ".Alise";
    const std::string entry = aliasEntry(copy.urlFile, target.urlFile, linkText(target, mine, theirs));
    std::string made;
    int rc = makeTemporary(aliasName, [&](const std::string& at) { return platform::writeNewFileAt(dir, at, entry); }, made);
    if (rc == 0) {
      rc = platform::renameNoReplaceAt(dir, made, dir, aliasName);
    }
    if (rc) {
      const std::string why = shown(aliasPath) + (rc == EEXIST ? say(QT_TRANSLATE_NOOP("removal::Remover", " already exists")) : ": " + platform::errorText(rc)) +
                              (made.empty() ? std::string() : dropMade(dir, made, folderOfCopy()));
      platform::logf("::: %s", why.c_str());
      const std::string left = aside ? putBack(mine, *aside) : std::string();
      return fail(say(QT_TRANSLATE_NOOP("removal::Remover", "cannot write the alias: %1"), why) + left);
    }
    std::string detail;
    if (!aside) {
      act(copy.urlFile);
      if (!stillThere(mine) || !stillThere(theirs)) {
        const std::string left = dropMade(dir, aliasName, folderOfCopy());
        return refuse((stillThere(mine) ? kTargetChangedSinceScan : kChangedSinceScan) + left);
      }
      rc = platform::unlinkAt(dir, mine.name);
      if (rc) detail = platform::errorText(rc);
    } else {
      rc = deleteAsChecked(aside->fd.get(), tree, copy.urlFile, detail);
      if (rc == 0 && (rc = platform::removeFolderAt(dir, aside->name))) detail = shown(copy.urlFile) + ": " + platform::errorText(rc);
      if (rc) {
        const std::string left = putBack(mine, *aside);
        detail = say(QT_TRANSLATE_NOOP("removal::Remover", "only partly deleted (%1)"), detail) +
                 (left.empty() ? say(QT_TRANSLATE_NOOP("removal::Remover", "; what remains is back at %1"), shown(copy.urlFile)) : left);
      }
    }
    if (rc == 0) return done();
    const std::string left = dropMade(dir, aliasName, folderOfCopy());
    fail(say(QT_TRANSLATE_NOOP("removal::Remover", "cannot remove the copy: %1"), detail) + left);
    logNotRemoved(out.reason);
  }

  void done() {
    out.state = OutcomeState::Removed;
    out.reason.clear();
  }
};

}  // namespace

Remover::Remover(engine::ScanState& state, RemovalHost& host) : Remover(state, host, platform::systemTrash()) {}
Remover::Remover(engine::ScanState& state, RemovalHost& host, platform::Trash& trash)
    : state_(state), host_(host), trash_(trash) {}

void Remover::movetotrash() { process(RemovalMethod::MoveToTrash, false); }
void Remover::PermanentDelete() { process(RemovalMethod::PermanentDelete, false); }
void Remover::makeAlias() { process(RemovalMethod::Alias, false); }
void Remover::makeSymLink() { process(RemovalMethod::SymLink, false); }
void Remover::makeHardLink() { process(RemovalMethod::HardLink, false); }
void Remover::makeClone() { process(RemovalMethod::Clone, false); }

void Remover::run(RemovalMethod method, bool dryRun) {
  perform(method, dryRun);
  if (!refusal_.empty()) {
    host_.removalRefused(refusal_);
    return;
  }
  if (!dryRun) refreshAndReload();
}

void Remover::perform(RemovalMethod method, bool dryRun) {
  process(method, dryRun);
  journalError_.clear();
  if (!dryRun && refusal_.empty()) journalError_ = recordRemovalRun(method, outcomes_);
}

void Remover::setProgress(std::function<void(const RemovalProgress&)> fn) { progress_ = std::move(fn); }

void Remover::requestCancel() { cancel_.store(true, std::memory_order_relaxed); }

void Remover::process(RemovalMethod method, bool dryRun) {
  outcomes_.clear();
  lastRunDry_ = dryRun;
  refusal_.clear();
  // Two runs at once, each keeping another copy, would leave none.
  std::string whyNot;
  const auto lock = platform::RemovalLock::tryAcquire(whyNot);
  if (!lock) {
    refusal_ = whyNot;
    platform::logf("removal not started: %s", whyNot.c_str());
    return;
  }
  const engine::CopyList selection = state_.duplicateSelectedArray;
  limits_ = std::make_shared<FileSystemLimits>(removableRule_);
  Selected selected;
  for (const auto& c : selection) selected.insert(c.get());
  std::unordered_map<const duplicateFile*, std::shared_ptr<duplicates>> groupOf;
  for (const auto& g : state_.duplicateMainArray)
    for (const auto& c : g->listAll) groupOf.emplace(c.get(), g);

  RemovalProgress progress;
  progress.total = selected.size() - selected.count(nullptr);

  // Each selected copy once, in the selection's order.
  std::vector<std::shared_ptr<duplicateFile>> todo;
  {
    Selected handled;
    for (const auto& entry : selection)
      if (entry && handled.insert(entry.get()).second) todo.push_back(entry);
  }
  outcomes_.reserve(todo.size());
  auto groupFor = [&](const duplicateFile* c) -> const duplicates* {
    auto found = groupOf.find(c);
    return found == groupOf.end() ? nullptr : found->second.get();
  };
  // The copy it is compared with or linked to, as the step below picks it.
  auto counterpartOf = [&](const duplicates& group) {
    auto kept = keptCopyOf(group, selected);
    if (!kept && isReplace(method)) kept = originalOf(group);
    return kept;
  };

  std::string why;
  FolderNames names;
  ParentFolders parents;
  struct Use {
    FolderNames* names;
    ParentFolders* parents;
    Use(FolderNames* n, ParentFolders* p) : names(n), parents(p) {
      folderNames = n;
      parentFolders = p;
    }
    ~Use() {
      folderNames = nullptr;
      parentFolders = nullptr;
    }
  };
  const Use use(&names, &parents);

  // The byte comparisons run ahead on a few threads: each proves a file
  // copy equal to its kept file. It is trusted only if, at the copy's turn,
  // both are found again exactly as they were proved; every check before
  // the act still runs then, in order, one copy at a time.
  // A ring: no more copies are in flight than the window lets ahead.
  std::vector<Proof> proofs(std::min(todo.size(), ProofAhead::windowFor(todo.size())));
  ProofAhead ahead(todo.size(), [&](size_t i) {
    const Use here(&names, &parents);
    Proof& p = proofs[i % proofs.size()];
    p = Proof();  // what the slot's last copy left
    const duplicateFile& entry = *todo[i];
    const duplicates* group = groupFor(&entry);
    if (!group) return;
    const auto kept = counterpartOf(*group);
    if (kept.get() == &entry) return;
    // Files only: a folder copy is compared after it is moved aside.
    if (!locate(entry, p.mine, kChangedSinceScan).empty() || !p.mine.st.isRegular()) {
      p.mine = Spot();
      return;
    }
    p.mineFound = true;
    // The trash's part that waits for nothing, for a copy that is likely to go.
    auto claimTrash = [&] {
      if (method == RemovalMethod::MoveToTrash && !dryRun)
        p.claim = trash_.claimFor(entry.urlFile, {p.mine.st.device, p.mine.parentStat.device, p.mine.parentStat.inode});
    };
    if (!kept) return claimTrash();
    p.kept = kept.get();
    if (!locate(*kept, p.theirs, kChangedSinceScan).empty() || !p.theirs.st.isRegular()) {
      p.theirs = Spot();
      return;
    }
    p.theirsFound = true;
    // Trash compares only copies matched by size; a clone is compared by the kernel as it is made.
    if (method == RemovalMethod::MoveToTrash && group->matchedBy == engine::MatchedBy::Content) return claimTrash();
    if (method == RemovalMethod::Clone && !dryRun) return;
    if (p.mine.st.sameInode(p.theirs.st) || (p.mine.st.device != p.theirs.st.device && method == RemovalMethod::HardLink))
      return;
    const ContentMatch m = compareFilesAt(p.mine.parent.get(), p.mine.name, p.mine.st, entry.urlFile,
                                          p.theirs.parent.get(), p.theirs.name, p.theirs.st, kept->urlFile);
    if (!m.same) return;  // told with its reason at its turn
    p.same = true;
    p.mineSeen = p.mine.st;
    p.theirsSeen = p.theirs.st;
    claimTrash();
  });

  std::unordered_map<const duplicates*, std::map<std::pair<dev_t, ino_t>, std::vector<duplicateFile*>>> byInode;
  for (size_t index = 0; index < todo.size(); ++index) {
    const auto& entry = todo[index];
    RemovalOutcome out;
    out.path = entry->urlFile;
    out.copy = entry;
    if (cancel_.load(std::memory_order_relaxed)) {
      ahead.stop();
      out.state = OutcomeState::Skipped;
      out.reason = kCancelled;
      outcomes_.push_back(std::move(out));
      continue;
    }
    if (progress_) {
      progress.currentPath = entry->urlFile;
      progress_(progress);
    }
    Proof* proof = ahead.reach(index) ? &proofs[index % proofs.size()] : nullptr;
    Step step{method, dryRun, false, trash_, selected, out, *entry, beforeAct_, proof};
    step.limits = limits_.get();
    auto found = groupOf.find(entry.get());
    std::shared_ptr<duplicateFile> target;
    if (found == groupOf.end()) {
      step.skip(say(QT_TRANSLATE_NOOP("removal::Remover", "no longer in the results")));
    } else {
      const duplicates& group = *found->second;
      step.bySize = group.matchedBy != engine::MatchedBy::Content;
      if (isReplace(method)) {
        target = keptCopyOf(group, selected);
        if (!target) target = originalOf(group);
      }
      if (target.get() == entry.get()) {
        out.state = OutcomeState::Kept;
        out.reason = kKeptAsTarget;
      } else if (Spot mine; (why = proof ? locateAgain(*entry, proof->mineFound, proof->mine, mine, kChangedSinceScan)
                                         : locate(*entry, mine, kChangedSinceScan)),
                 !why.empty()) {
        step.refuse(why);
      } else if (method == RemovalMethod::MoveToTrash) {
        step.moveToTrash(group, mine);
      } else if (method == RemovalMethod::PermanentDelete) {
        step.destroy(group, mine);
      } else if (method == RemovalMethod::Clone) {
        step.cloneInto(*target, mine);
      } else {
        step.replace(*target, mine);
      }
      if (out.removed() && !dryRun) progress.bytesFreed += static_cast<uint64_t>(std::max<int64_t>(group.sizeFile, 0));
    }
    // Linking or unlinking a name of a file moves that file's change time:
    // other names of it in the group stay as the scan saw them. They are
    // found through an index of the group's files made once: a group of
    // thousands is not walked for every copy.
    std::vector<duplicateFile*> sharing;
    if (out.removed() && found != groupOf.end()) {
      auto& index = byInode[found->second.get()];
      if (index.empty())
        for (const auto& c : found->second->listAll) index[{c->seen.device, c->seen.inode}].push_back(c.get());
      for (const duplicateFile* name : {entry.get(), target.get()}) {
        if (!name) continue;
        auto same = index.find({name->seen.device, name->seen.inode});
        if (same == index.end()) continue;
        for (duplicateFile* c : same->second)
          if (c != entry.get() && std::find(sharing.begin(), sharing.end(), c) == sharing.end()) sharing.push_back(c);
      }
    }
    for (duplicateFile* c : sharing) {
      const auto& seen = c->seen;
      if (seen.kind != platform::ItemKind::Regular) continue;
      if (auto now = platform::lstatFacts(c->urlFile);
          now && now->inode == seen.inode && now->dataSize == seen.dataSize && now->modifiedNanos == seen.modifiedNanos) {
        std::unique_lock<std::shared_mutex> lock(seenMutex);
        c->seen.changedNanos = now->changedNanos;
      }
    }
    // The slot keeps what it holds until a worker takes it for the copy a
    // window on (or the run ends): closing folders here costs the run.
    if (proof) {
      proof->mineFound = proof->theirsFound = proof->same = false;
      proof->claim.release();
    }
    ++progress.done;
    outcomes_.push_back(std::move(out));
  }
  // A cancel holds for the run it came in, and for one about to start.
  cancel_.store(false, std::memory_order_relaxed);
  if (progress_) {
    progress.currentPath.clear();
    progress_(progress);
  }
}

void Remover::refreshAndReload() {
  // Only what really left the disk leaves the lists; each with where it
  // first stands in the selection.
  constexpr size_t kUnplaced = static_cast<size_t>(-1);
  std::unordered_map<const duplicateFile*, size_t> left;
  if (!lastRunDry_)
    for (const auto& o : outcomes_)
      if (o.removed() && o.copy) left.emplace(o.copy.get(), kUnplaced);
  size_t position = 0;
  if (!left.empty())
    for (const auto& entry : state_.duplicateSelectedArray) {
      ++position;
      if (!entry) continue;
      auto it = left.find(entry.get());
      if (it != left.end() && it->second == kUnplaced) it->second = position;
    }

  auto& main = state_.duplicateMainArray;
  // Each group that loses a copy moves to the end of the main list, in the
  // order of its last loss; groups left with one copy are dropped. A group
  // loses all its copies in one pass, not one search and erase each.
  std::unordered_map<const duplicates*, size_t> lastTouch;
  std::unordered_set<const duplicates*> dropped;
  auto& counters = state_.counters;
  auto decrease = [](std::atomic<uint64_t>& counter, uint64_t by) {
    const uint64_t now = counter.load(std::memory_order_relaxed);
    counter.store(now > by ? now - by : 0, std::memory_order_relaxed);
  };
  auto leaves = [&](const std::shared_ptr<duplicateFile>& c) {
    auto it = left.find(c.get());
    return it != left.end() && it->second != kUnplaced;
  };
  if (!left.empty())
    for (const auto& g : main) {
      duplicates& group = *g;
      size_t gone = 0, last = 0;
      for (const auto& c : group.listAll)
        if (leaves(c)) {
          ++gone;
          last = std::max(last, left[c.get()]);
        }
      if (!gone) continue;
      const uint64_t size = static_cast<uint64_t>(std::max<int64_t>(group.sizeFile, 0));
      // Fewer than two copies left: the group goes whole.
      if (gone + 1 >= group.listAll.size()) {
        decrease(counters.wastedSpaceDuplicates, size * group.listAll.size());
        decrease(counters.totalDuplicateCount, group.listAll.size());
        dropped.insert(&group);
        continue;
      }
      group.listAll.erase(std::remove_if(group.listAll.begin(), group.listAll.end(), leaves), group.listAll.end());
      group.original = group.listAll.front();
      decrease(counters.wastedSpaceDuplicates, size * gone);
      decrease(counters.totalDuplicateCount, gone);
      lastTouch[&group] = last;
    }

  engine::GroupList untouched, moved;
  for (const auto& g : main) {
    if (dropped.count(g.get())) continue;
    (lastTouch.count(g.get()) ? moved : untouched).push_back(g);
  }
  std::stable_sort(moved.begin(), moved.end(),
                   [&](const auto& a, const auto& b) { return lastTouch[a.get()] < lastTouch[b.get()]; });
  untouched.insert(untouched.end(), moved.begin(), moved.end());
  main = std::move(untouched);

  // The display list shows no group the main list lost until it is rebuilt.
  auto& display = state_.duplicateDisplayArray;
  display.erase(std::remove_if(display.begin(), display.end(),
                               [&](const auto& g) { return dropped.count(g.get()) > 0; }),
                display.end());

  state_.duplicateSelectedArray.clear();
  closewindow();
}

void Remover::closewindow() {
  host_.endSheet();
  if (state_.duplicateMainArray.empty()) {
    state_.duplicateDisplayArray.clear();
    host_.allDuplicatesRemoved();
    return;
  }
  host_.rebuildDisplayList();
  host_.setToolbarState(state_.duplicateSelectedArray.empty() ? 5 : 6);
}

std::vector<RemovalOutcome> Remover::failures() const {
  std::vector<RemovalOutcome> out;
  for (const auto& o : outcomes_)
    if (o.failed() || o.skipped()) out.push_back(o);
  return out;
}

size_t Remover::groupsLosingEveryCopy() const {
  Selected selected;
  for (const auto& c : state_.duplicateSelectedArray) selected.insert(c.get());
  size_t count = 0;
  for (const auto& g : state_.duplicateMainArray)
    if (!g->listAll.empty() && std::all_of(g->listAll.begin(), g->listAll.end(),
                                           [&](const auto& c) { return selected.count(c.get()) > 0; }))
      ++count;
  return count;
}

}  // namespace removal
