/*
 * Answers, per device, what the file system under a copy can hold, by trying it on the disk or by
 * remembering a failure already met. linkUnsupported and cannotShareStorage record refusals,
 * linkRefusal reads the link ones back, and canShareStorage and removableMount look at the disk on
 * first need. One mutex guards the shared maps and is let go during disk work, so two threads may
 * probe the same device at once. surveyStorageSharing keeps a map of its own and touches none of
 * that state.
 */
#include "removal/FileSystemLimits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/Extents.h"
#include "platform/ItemAt.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/RemovableMedia.h"

namespace removal {

std::string cannotShareStorageText(const std::string& copyPath) {
  return "the file system of " + platform::displayText(platform::stringByDeletingLastPathComponent(copyPath)) +
         " cannot share storage between files";
}

FileSystemLimits::FileSystemLimits(RemovableRule removable) : removableRule_(std::move(removable)) {
  if (!removableRule_) removableRule_ = [](const std::string& folder) { return platform::onRemovableMedia(folder); };
}

std::string FileSystemLimits::linkRefusal(dev_t device, LinkKind kind) const {
  std::lock_guard<std::mutex> hold(mutex_);
  const auto& known = kind == LinkKind::Symbolic ? noSymbolic_ : noHard_;
  auto it = known.find(device);
  if (it == known.end() || !it->second) return {};
  return kind == LinkKind::Symbolic ? kNoSymbolicLinksHere : kNoHardLinksHere;
}

namespace {

bool notSupportedError(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

// Links a file made for the purpose: EPERM then can only be the file system.
// The folder's modification time is put back, as the scan saw it.
bool hardLinksRefusedAt(int dirFd) {
  struct stat folder {};
  const bool timesKnown = ::fstat(dirFd, &folder) == 0;
  std::string made;
  const std::string stem = ".twinsweep-probe";
  // Starts as EEXIST so that the loop is entered; a taken name leads to another try, while a
  // different error ends it.
  int rc = EEXIST;
  for (int attempt = 0; attempt < 20 && rc == EEXIST; ++attempt) {
    const std::string name = platform::temporaryName(stem);
    int fd = -1;
    rc = platform::createFileAt(dirFd, name, 0600, fd);
    if (rc == 0) {
      ::close(fd);
      made = name;
    }
  }
  if (rc) return false;  // cannot tell
  const std::string link = made + "-link";
  const int linked = platform::linkAt(dirFd, made, dirFd, link);
  const bool refused = linked != 0 && notSupportedError(linked);
  // No copy's reason tells of a probe file left behind: the log does.
  for (const std::string& name : linked == 0 ? std::vector<std::string>{link, made} : std::vector<std::string>{made})
    if (int rc = platform::unlinkAt(dirFd, name); rc && rc != ENOENT)
      platform::logf("temporary item %s left in a folder: %s", platform::displayText(name).c_str(), platform::errorText(rc).c_str());
  // Comes after the unlinks, since making and removing entries both change the folder's
  // modification time.
  if (timesKnown) platform::setTimesOf(dirFd, folder.st_atim, folder.st_mtim);
  return refused;
}

}  // namespace

bool FileSystemLimits::linkUnsupported(dev_t device, int dirFd, LinkKind kind, int error) {
  if (!notSupportedError(error)) return false;
  // A symbolic link's error is enough by itself; a hard link's needs the probe, which runs before
  // the lock is taken because it works on the disk.
  const bool unsupported = kind == LinkKind::Symbolic || hardLinksRefusedAt(dirFd);
  if (unsupported) {
    std::lock_guard<std::mutex> hold(mutex_);
    (kind == LinkKind::Symbolic ? noSymbolic_ : noHard_)[device] = true;
  }
  return unsupported;
}

bool FileSystemLimits::canShareStorage(dev_t device, int dirFd) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (auto it = sharing_.find(device); it != sharing_.end()) return it->second;
  }
  // Unknown (no probe file could be made) is tried: the kernel answers then.
  const bool can = platform::storageSharingAt(dirFd) != platform::SharingAbility::No;
  std::lock_guard<std::mutex> hold(mutex_);
  // A result stored by another thread during the probe wins, so a false set by cannotShareStorage
  // is not turned back into true.
  return sharing_.try_emplace(device, can).first->second;
}

void FileSystemLimits::cannotShareStorage(dev_t device) {
  std::lock_guard<std::mutex> hold(mutex_);
  // Overwrites a probed true: canShareStorage answers no for this device from here on.
  sharing_[device] = false;
}

std::string FileSystemLimits::removableMount(dev_t device, const std::string& folder) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (auto it = removable_.find(device); it != removable_.end()) return it->second;
  }
  // Stays empty for a disk that is not removable, and is remembered as such, so later calls for
  // the device skip the rule.
  std::string point;
  if (removableRule_(folder))
    if (auto mount = platform::mountOf(folder)) point = mount->mountPoint;
  std::lock_guard<std::mutex> hold(mutex_);
  return removable_.try_emplace(device, point).first->second;
}

SharingSurvey surveyStorageSharing(const engine::CopyList& copies) {
  SharingSurvey survey;
  std::map<dev_t, bool> known;
  for (const auto& c : copies) {
    if (!c) continue;
    auto it = known.find(c->seen.device);
    // Without known facts the device number says nothing, so such a copy is probed through its own
    // folder even when the map has an entry.
    if (it == known.end() || !c->seen.known) {
      const std::string folder = platform::stringByDeletingLastPathComponent(c->urlFile);
      const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      // A folder that cannot be opened counts as unable, an undecided probe as able.
      const bool can = fd >= 0 && platform::storageSharingAt(fd) != platform::SharingAbility::No;
      if (fd >= 0) ::close(fd);
      it = known.insert_or_assign(c->seen.device, can).first;
    }
    if (it->second) survey.any = true;
    else if (survey.firstUnable.empty()) survey.firstUnable = c->urlFile;
  }
  return survey;
}

}  // namespace removal
