#include "platform/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <unordered_map>

#include "platform/FileOps.h"
#include "platform/ItemAt.h"
#include "platform/Paths.h"

namespace platform {
namespace {

int makeFolder(const std::string& path, mode_t mode) {
  if (::mkdir(path.c_str(), mode) == 0) return 0;
  if (errno != EEXIST) return errno;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int makeFolders(const std::string& path, mode_t mode) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  const std::string parent = stringByDeletingLastPathComponent(path);
  if (!parent.empty() && parent != path)
    if (int rc = makeFolders(parent, mode)) return rc;
  return makeFolder(path, mode);
}

// A trash folder must be a real folder of ours: a link or someone else's
// folder could send the user's files where others can read them.
int prepareTrashFolder(const std::string& trash) {
  if (int rc = makeFolder(trash, 0700)) return rc;
  struct stat st;
  if (::lstat(trash.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return EPERM;
  for (const char* sub : {"files", "info"}) {
    const std::string path = joinPath(trash, sub);
    if (int rc = makeFolder(path, 0700)) return rc;
    if (::lstat(path.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  }
  return 0;
}

std::string realPath(const std::string& path, int* error = nullptr) {
  char* found = ::realpath(path.c_str(), nullptr);
  if (!found) {
    if (error) *error = errno;
    return {};
  }
  std::unique_ptr<char, decltype(&std::free)> resolved(found, &std::free);
  return std::string(resolved.get());
}

// The highest folder above `folder` (itself real) that is still on `device`.
std::string mountTop(std::string folder, dev_t device) {
  struct stat st;
  while (folder != "/") {
    const std::string parent = stringByDeletingLastPathComponent(folder);
    if (::stat(parent.c_str(), &st) != 0 || st.st_dev != device) break;
    folder = parent;
  }
  return folder;
}

struct TrashPlace {
  std::string trash;
  std::string topdir;  // empty for the home trash
  std::string realItem;
  std::string error;
};

TrashPlace placeFor(const std::string& path) {
  TrashPlace place;
  struct stat item;
  if (::lstat(path.c_str(), &item) != 0) {
    place.error = errorText(errno);
    return place;
  }
  const std::string absolute = absoluteNormalPath(path);
  int failed = 0;
  const std::string parent = realPath(stringByDeletingLastPathComponent(absolute), &failed);
  if (parent.empty()) {
    place.error = errorText(failed);
    return place;
  }
  place.realItem = joinPath(parent, lastPathComponent(absolute));

  // The data folder is made first: the home trash lives inside it.
  const std::string data = userDataFolder();
  struct stat dataStat;
  if (makeFolders(data, 0700) == 0 && ::stat(data.c_str(), &dataStat) == 0 && dataStat.st_dev == item.st_dev) {
    place.trash = joinPath(data, "Trash");
    if (int rc = prepareTrashFolder(place.trash)) {
      place.error = "cannot use the trash " + place.trash + ": " + errorText(rc);
      place.trash.clear();
    }
    return place;
  }

  place.topdir = mountTop(parent, item.st_dev);
  const std::string uid = std::to_string(::getuid());
  const std::string shared = joinPath(place.topdir, ".Trash");
  struct stat st;
  if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
    const std::string mine = joinPath(shared, uid);
    if (prepareTrashFolder(mine) == 0) place.trash = mine;
  }
  if (place.trash.empty()) {
    const std::string own = joinPath(place.topdir, ".Trash-" + uid);
    if (int rc = prepareTrashFolder(own)) {
      place.error = "no trash on the file system of " + displayText(path) + " (" + own + ": " + errorText(rc) + ")";
      return place;
    }
    place.trash = own;
  }
  if (::stat(place.trash.c_str(), &st) != 0 || st.st_dev != item.st_dev) {
    place.error = "the trash " + place.trash + " is on another file system";
    place.trash.clear();
  }
  return place;
}

// name, name.2, name.3 … with the number before the extension.
std::string candidateName(const std::string& base, int n) {
  std::string stem = base, ext;
  const auto dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) {
    stem = base.substr(0, dot);
    ext = base.substr(dot);
  }
  std::string number = n > 1 ? "." + std::to_string(n) : std::string();
  // The record's name adds ".trashinfo"; stay within NAME_MAX.
  const size_t room = NAME_MAX - 10;
  if (ext.size() > room / 2) {
    stem = base;
    ext.clear();
  }
  if (stem.size() + number.size() + ext.size() > room) stem.resize(room - number.size() - ext.size());
  return stem + number + ext;
}

std::string deletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}


// The plain name first, then random numbers: a few tries whatever the
// trash already holds. The record comes first and claims the name; the
// item follows it.
constexpr int kNameTries = 200;

std::string nameToTry(const std::string& base, int attempt) {
  thread_local std::mt19937_64 rng{std::random_device{}()};
  return candidateName(base, attempt == 0 ? 1 : 2 + static_cast<int>(rng() % 999999998u));
}

void claimAndMove(int parentFd, const std::string& name, const std::string& base, const std::string& record,
                  int filesFd, int infoFd, const std::string& files, const std::string& info, TrashResult& result) {
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    const std::string taken = nameToTry(base, attempt);
    const std::string infoPath = joinPath(info, taken + ".trashinfo");
    int rc = writeNewFileAt(infoFd, taken + ".trashinfo", record);
    if (rc == EEXIST) continue;
    if (rc) {
      result.error = "cannot write " + infoPath + ": " + errorText(rc);
      return;
    }
    rc = renameNoReplaceAt(parentFd, name, filesFd, taken);
    if (rc == 0) {
      result.ok = true;
      result.trashedPath = joinPath(files, taken);
      result.infoPath = infoPath;
      return;
    }
    ::unlinkat(infoFd, (taken + ".trashinfo").c_str(), 0);
    if (rc == EEXIST) continue;  // a leftover item without its record
    result.error = errorText(rc);
    return;
  }
  result.error = "no free name in the trash";
}

}  // namespace

// The open files/ and info/ folders of one trash, shared by the moves and
// claims that go there.
struct TrashFolders {
  std::string trash;
  UniqueFd files, info;
};

namespace {

// Trash folders and real parent folders already found: a removal run sends
// many items from a few folders to one trash. Each is taken again only when
// it is still the same folder (and a trash still a folder of ours); anything
// else is found anew.
struct KnownTrash {
  std::string data;  // the data folder it was found under
  dev_t device = 0;  // of the items it takes
  std::string topdir;
  dev_t trashDevice = 0;
  ino_t trashInode = 0;
  std::shared_ptr<const TrashFolders> folders;
};

struct KnownParent {
  dev_t device = 0;
  ino_t inode = 0;
  std::string real;
};

struct Known {
  std::mutex mutex;
  std::vector<KnownTrash> trashes;
  std::unordered_map<std::string, KnownParent> parents;
};

Known& known() {
  static Known k;
  return k;
}

constexpr size_t kKnownParents = 4096;

std::string recordFor(const std::string& realItem, const std::string& topdir) {
  std::string recorded = realItem;
  if (!topdir.empty()) recorded = topdir == "/" ? recorded.substr(1) : recorded.substr(topdir.size() + 1);
  return "[Trash Info]\nPath=" + percentEncodePath(recorded) + "\nDeletionDate=" + deletionDate() + "\n";
}

// Where an item goes by what is known: the trash, the item's real path, and
// the top its record is relative to.
struct KnownPlace {
  std::shared_ptr<const TrashFolders> folders;
  std::string realItem, topdir;
};

// Nothing when something must be found anew.
std::optional<KnownPlace> knownPlace(const std::string& path, const FoundEntry& found) {
  const std::string absolute = absoluteNormalPath(path);
  const std::string data = userDataFolder();
  Known& k = known();
  std::lock_guard<std::mutex> lock(k.mutex);
  auto p = k.parents.find(stringByDeletingLastPathComponent(absolute));
  if (p == k.parents.end() || p->second.device != found.folderDevice || p->second.inode != found.folderInode) return {};
  for (auto it = k.trashes.begin(); it != k.trashes.end(); ++it) {
    if (it->data != data || it->device != found.device) continue;
    struct stat st;
    if (::lstat(it->folders->trash.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        st.st_dev != it->trashDevice || st.st_ino != it->trashInode) {
      k.trashes.erase(it);
      return {};
    }
    KnownPlace place{it->folders, joinPath(p->second.real, lastPathComponent(absolute)), it->topdir};
    // Another mount of the same file system has its own top.
    if (!place.topdir.empty() && place.topdir != "/" &&
        place.realItem.compare(0, place.topdir.size() + 1, place.topdir + "/") != 0)
      return {};
    return place;
  }
  return {};
}

void forget(const std::shared_ptr<const TrashFolders>& folders) {
  Known& k = known();
  std::lock_guard<std::mutex> lock(k.mutex);
  k.trashes.erase(std::remove_if(k.trashes.begin(), k.trashes.end(), [&](const KnownTrash& t) { return t.folders == folders; }),
                  k.trashes.end());
}

// The move through what is known; nothing when something must be found anew.
std::optional<TrashResult> moveThroughKnown(int parentFd, const std::string& name, const std::string& path,
                                            const FoundEntry& found) {
  auto place = knownPlace(path, found);
  if (!place) return {};
  const TrashFolders& f = *place->folders;
  TrashResult result;
  claimAndMove(parentFd, name, lastPathComponent(place->realItem), recordFor(place->realItem, place->topdir),
               f.files.get(), f.info.get(), joinPath(f.trash, "files"), joinPath(f.trash, "info"), result);
  if (!result.ok) {
    // Told by the full way, which also finds a trash made anew.
    forget(place->folders);
    return {};
  }
  return result;
}

void remember(const std::string& path, const FoundEntry& found, const TrashPlace& place) {
  const std::string data = userDataFolder();
  KnownTrash t;
  t.data = data;
  t.device = found.device;
  t.topdir = place.topdir;
  struct stat st;
  if (::lstat(place.trash.c_str(), &st) != 0) return;
  t.trashDevice = st.st_dev;
  t.trashInode = st.st_ino;
  auto folders = std::make_shared<TrashFolders>();
  folders->trash = place.trash;
  folders->files.reset(::open(joinPath(place.trash, "files").c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  folders->info.reset(::open(joinPath(place.trash, "info").c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folders->files.valid() || !folders->info.valid()) return;
  t.folders = std::move(folders);
  Known& k = known();
  std::lock_guard<std::mutex> lock(k.mutex);
  bool listed = false;
  for (auto& old : k.trashes)
    if (old.data == t.data && old.device == t.device) {
      old = std::move(t);
      listed = true;
      break;
    }
  if (!listed) {
    if (k.trashes.size() >= 8) k.trashes.erase(k.trashes.begin());
    k.trashes.push_back(std::move(t));
  }
  if (k.parents.size() >= kKnownParents) k.parents.clear();
  k.parents[stringByDeletingLastPathComponent(absoluteNormalPath(path))] =
      KnownParent{found.folderDevice, found.folderInode, stringByDeletingLastPathComponent(place.realItem)};
}

}  // namespace

std::string trashFolderFor(const std::string& path, std::string* error) {
  TrashPlace place = placeFor(path);
  if (error) *error = place.error;
  return place.trash;
}

TrashResult FreedesktopTrash::moveToTrash(const std::string& path) {
  UniqueFd parent;
  std::string name;
  if (int rc = openParent(path, parent, name)) {
    TrashResult result;
    result.error = errorText(rc);
    return result;
  }
  return moveEntryToTrash(parent.get(), name, path);
}

namespace {
TrashResult moveFoundTheFullWay(int parentFd, const std::string& name, const std::string& path, const FoundEntry* found);
}  // namespace

TrashResult FreedesktopTrash::moveEntryToTrash(int parentFd, const std::string& name, const std::string& path) {
  struct stat item, parent;
  const bool stated = ::fstatat(parentFd, name.c_str(), &item, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(parentFd, &parent) == 0;
  const FoundEntry found{item.st_dev, parent.st_dev, parent.st_ino};
  if (stated)
    if (auto done = moveThroughKnown(parentFd, name, path, found)) return *done;
  return moveFoundTheFullWay(parentFd, name, path, stated ? &found : nullptr);
}

TrashResult FreedesktopTrash::moveFoundEntryToTrash(int parentFd, const std::string& name, const std::string& path,
                                                    const FoundEntry& found) {
  if (auto done = moveThroughKnown(parentFd, name, path, found)) return *done;
  return moveFoundTheFullWay(parentFd, name, path, &found);
}

namespace {
TrashResult moveFoundTheFullWay(int parentFd, const std::string& name, const std::string& path, const FoundEntry* found) {
  TrashResult result;
  const TrashPlace place = placeFor(path);
  if (place.trash.empty()) {
    result.error = place.error;
    return result;
  }
  const std::string record = recordFor(place.realItem, place.topdir);
  const std::string base = lastPathComponent(place.realItem);
  const std::string files = joinPath(place.trash, "files"), info = joinPath(place.trash, "info");

  UniqueFd filesFd(::open(files.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!filesFd.valid()) {
    const int rc = errno;
    result.error = "cannot open " + files + ": " + errorText(rc);
    return result;
  }
  UniqueFd infoFd(::open(info.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!infoFd.valid()) {
    const int rc = errno;
    result.error = "cannot write " + joinPath(info, candidateName(base, 1) + ".trashinfo") + ": " + errorText(rc);
    return result;
  }
  claimAndMove(parentFd, name, base, record, filesFd.get(), infoFd.get(), files, info, result);
  if (result.ok && found) remember(path, *found, place);
  return result;
}
}  // namespace

TrashClaim::TrashClaim(TrashClaim&& o) noexcept
    : folders_(std::move(o.folders_)), taken(std::move(o.taken)), path(std::move(o.path)), found(o.found) {
  o.folders_.reset();
}

TrashClaim& TrashClaim::operator=(TrashClaim&& o) noexcept {
  if (this != &o) {
    release();
    folders_ = std::move(o.folders_);
    o.folders_.reset();
    taken = std::move(o.taken);
    path = std::move(o.path);
    found = o.found;
  }
  return *this;
}

void TrashClaim::release() {
  if (!folders_) return;
  ::unlinkat(folders_->info.get(), (taken + ".trashinfo").c_str(), 0);
  folders_.reset();
}

// The finding and the record of a move, made ahead on any thread: what is
// left for the item's turn is its rename. Only the folders are taken as
// found here; the item itself is checked again by the caller at its turn,
// and the rename goes into the very files/ folder whose info/ holds the
// record. A crash between the two leaves records without items (the state
// every mover passes through for a moment, here for the few copies taken
// ahead), never an item without its record.
TrashClaim FreedesktopTrash::claimFor(const std::string& path, const FoundEntry& found) {
  auto place = knownPlace(path, found);
  if (!place) {
    const TrashPlace full = placeFor(path);
    if (full.trash.empty()) return {};  // told at the move
    remember(path, found, full);
    place = knownPlace(path, found);
    if (!place) return {};
  }
  const TrashFolders& f = *place->folders;
  const std::string base = lastPathComponent(place->realItem);
  const std::string record = recordFor(place->realItem, place->topdir);
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    const std::string taken = nameToTry(base, attempt);
    const int rc = writeNewFileAt(f.info.get(), taken + ".trashinfo", record);
    if (rc == EEXIST) continue;
    if (rc) return {};
    // files/ is not looked into here: a lookup there holds up the moves into
    // it, and a leftover item of the name without its record is rare (the
    // move then takes another name).
    TrashClaim claim;
    claim.folders_ = place->folders;
    claim.taken = taken;
    claim.path = path;
    claim.found = found;
    return claim;
  }
  return {};
}

TrashResult FreedesktopTrash::moveClaimedEntry(TrashClaim& claim, int parentFd, const std::string& name,
                                               const std::string& path, const FoundEntry& found) {
  if (claim && claim.found == found && claim.path == path) {
    const TrashFolders& f = *claim.folders_;
    if (renameNoReplaceAt(parentFd, name, f.files.get(), claim.taken) == 0) {
      TrashResult result;
      result.ok = true;
      result.trashedPath = joinPath(joinPath(f.trash, "files"), claim.taken);
      result.infoPath = joinPath(joinPath(f.trash, "info"), claim.taken + ".trashinfo");
      claim.folders_.reset();  // the record stays with its item
      return result;
    }
  }
  // Whatever went wrong is found and told by the usual way.
  claim.release();
  return moveFoundEntryToTrash(parentFd, name, path, found);
}

Trash& systemTrash() {
  static FreedesktopTrash trash;
  return trash;
}

}  // namespace platform
