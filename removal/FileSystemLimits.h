#pragma once
// What the file systems of one removal run can hold, learned once per device
// and shared by every copy of the run (and its worker threads): whether
// links can be made there, whether files can share storage, and whether the
// disk is removable (links then name their targets relative to themselves).
#include <sys/types.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "engine/Records.h"

namespace removal {

inline constexpr const char* kNoSymbolicLinksHere = "This file system cannot hold symbolic links";
inline constexpr const char* kNoHardLinksHere = "This file system cannot hold hard links";
inline constexpr const char* kAlreadySharesStorage = "already shares storage with the kept copy";

// The reason a copy on a file system without shared storage is refused with.
std::string cannotShareStorageText(const std::string& copyPath);

enum class LinkKind { Symbolic, Hard };

class FileSystemLimits {
 public:
  // Whether a folder's disk is removable; platform::onRemovableMedia unless set.
  using RemovableRule = std::function<bool(const std::string& folder)>;
  explicit FileSystemLimits(RemovableRule removable = {});

  // The sentence to refuse a link of this kind on this device with; empty
  // while none failed there.
  std::string linkRefusal(dev_t device, LinkKind kind) const;
  // After a link failed with `error` in the open folder dirFd: whether the
  // file system cannot hold such links (and then remembers it for the device).
  // A hard link's EPERM has other causes, so a fresh file is linked to tell.
  bool linkUnsupported(dev_t device, int dirFd, LinkKind kind, int error);

  // Whether files in this open folder can share storage, probed once per device.
  bool canShareStorage(dev_t device, int dirFd);
  void cannotShareStorage(dev_t device);

  // Where the removable disk holding this folder is mounted; empty when the
  // disk is not removable.
  std::string removableMount(dev_t device, const std::string& folder);

 private:
  mutable std::mutex mutex_;
  RemovableRule removableRule_;
  std::map<dev_t, bool> noSymbolic_, noHard_, sharing_;
  std::map<dev_t, std::string> removable_;
};

// Over a selection, one probe per device: whether any copy lies on a file
// system that can share storage, and the first copy that cannot.
struct SharingSurvey {
  bool any = false;
  std::string firstUnable;  // a copy's path
};
SharingSurvey surveyStorageSharing(const engine::CopyList& copies);

}  // namespace removal
