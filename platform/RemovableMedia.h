#pragma once
// Disks that may be mounted somewhere else next time (USB sticks, memory
// cards, external drives): links made on them name their targets by a
// relative path, so they still work wherever the disk turns up.
#include <optional>
#include <string>

namespace platform {

struct MountEntry {
  std::string mountPoint;  // unescaped
  std::string type;        // "vfat", "fuseblk", "ext4"…
  std::string source;      // "/dev/sdb1"…
  unsigned major = 0, minor = 0;
};

// The mount an existing path lies on (/proc/self/mountinfo: the deepest
// mount point above the path, preferring one of the path's own device).
std::optional<MountEntry> mountOf(const std::string& path);

// The rule: a mount is removable when it sits where desktops mount such
// disks (/media, /run/media, /mnt), when its block device is marked
// removable or hangs off USB in sysfs, or when its file system is one that
// disks moved between machines carry (FAT, exFAT, NTFS, and fuseblk, the
// FUSE drivers for those). A fixed FAT partition (/boot/efi) passes too:
// a relative link inside one mount works there all the same.
bool isRemovableMount(const MountEntry& mount);
bool onRemovableMedia(const std::string& path);

// The text of a link at `linkPath` that reaches `target` from the link's
// folder ("../b/file"); both absolute, normal paths. The target itself when
// either is not absolute.
std::string relativeLinkText(const std::string& linkPath, const std::string& target);

}  // namespace platform
