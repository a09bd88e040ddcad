/*
 * Finds the mount a path lies on, judges whether its disk may move between machines, and works out
 * relative link texts. onRemovableMedia joins the first two: mountOf picks a line of
 * /proc/self/mountinfo, and isRemovableMount tests that entry's mount point, type and block
 * device. A path with no mount found counts as not removable. relativeLinkText compares the two
 * paths as text and does not look at the disk.
 */
#include "platform/RemovableMedia.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/Paths.h"

namespace platform {
namespace {

// mountinfo writes space, tab, newline and backslash as \ooo.
std::string unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // Three characters must follow the backslash; "\040" gives 32, a space. Anything that is not
    // three octal digits is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string::npos) {
        out += static_cast<char>(std::strtol(digits.c_str(), nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

bool under(const std::string& path, const std::string& folder) {
  // The root already ends in the slash that the general test expects after the folder, so "/home"
  // would fail there.
  if (folder == "/") return !path.empty() && path[0] == '/';
  // The match must end at a whole component, or "/mnt/ab" would count as under "/mnt/a".
  return path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         (path.size() == folder.size() || path[folder.size()] == '/');
}

// Gives an empty string when the file cannot be read, so a missing attribute does not equal "1".
std::string readLine(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The sysfs folder of a block device, partitions answered by their disk.
bool blockDeviceRemovable(unsigned major, unsigned minor) {
  const std::string link = "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
  // The sysfs entry is a link; its resolved path runs through the parent devices, which is where a
  // USB controller shows up as "/usb1" or the like.
  char* real = ::realpath(link.c_str(), nullptr);
  if (!real) return false;
  std::string dir = real;
  std::free(real);
  if (dir.find("/usb") != std::string::npos) return true;
  struct stat st;
  // A partition's folder holds a file named "partition" and lies inside its disk's folder, which
  // has the "removable" attribute: ".../sdb/sdb1" becomes ".../sdb".
  if (::stat((dir + "/partition").c_str(), &st) == 0) dir = stringByDeletingLastPathComponent(dir);
  return readLine(dir + "/removable") == "1";
}

}  // namespace

std::optional<MountEntry> mountOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  const std::string normal = absoluteNormalPath(path);
  std::ifstream in("/proc/self/mountinfo");
  std::optional<MountEntry> best, bestOfDevice;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string id, parent, devText, root, point, options, field;
    if (!(fields >> id >> parent >> devText >> root >> point >> options)) continue;
    // The number of optional fields varies; a lone "-" ends them, and the type and source follow
    // it.
    while (fields >> field && field != "-") {
    }
    MountEntry m;
    if (!(fields >> m.type >> m.source)) continue;
    m.mountPoint = unescape(point);
    m.source = unescape(m.source);
    if (std::sscanf(devText.c_str(), "%u:%u", &m.major, &m.minor) != 2) continue;
    if (!under(normal, m.mountPoint)) continue;
    // Later lines mount over earlier ones: the last of equal depth wins.
    if (!best || m.mountPoint.size() >= best->mountPoint.size()) best = m;
    // stat follows links, so this is the device of the item reached, which the deepest mount by
    // name need not have. The fallback to best matters for btrfs, where stat can report a device
    // number that mountinfo does not list.
    if (m.major == ::major(st.st_dev) && m.minor == ::minor(st.st_dev) &&
        (!bestOfDevice || m.mountPoint.size() >= bestOfDevice->mountPoint.size()))
      bestOfDevice = m;
  }
  return bestOfDevice ? bestOfDevice : best;
}

bool isRemovableMount(const MountEntry& mount) {
  for (const char* place : {"/media", "/run/media", "/mnt"})
    if (under(mount.mountPoint, place)) return true;
  for (const char* type : {"vfat", "msdos", "exfat", "ntfs", "ntfs3", "fuseblk"})
    if (mount.type == type) return true;
  if (blockDeviceRemovable(mount.major, mount.minor)) return true;
  // FUSE mounts have a device number of their own; their source names the disk.
  struct stat st;
  // st_rdev is the disk the node stands for; st_dev would be the file system that holds the node.
  return mount.source.rfind("/dev/", 0) == 0 && ::stat(mount.source.c_str(), &st) == 0 && S_ISBLK(st.st_mode) &&
         blockDeviceRemovable(::major(st.st_rdev), ::minor(st.st_rdev));
}

bool onRemovableMedia(const std::string& path) {
  const auto mount = mountOf(path);
  return mount && isRemovableMount(*mount);
}

std::string relativeLinkText(const std::string& linkPath, const std::string& target) {
  if (linkPath.empty() || target.empty() || linkPath[0] != '/' || target[0] != '/') return target;
  auto parts = [](const std::string& p) {
    std::vector<std::string> out;
    for (size_t i = 0; i < p.size();) {
      const size_t slash = p.find('/', i);
      const size_t end = slash == std::string::npos ? p.size() : slash;
      // Empty components are dropped, so doubled or trailing slashes do not count as folders.
      if (end > i) out.push_back(p.substr(i, end - i));
      i = end + 1;
    }
    return out;
  };
  std::vector<std::string> from = parts(linkPath), to = parts(target);
  if (from.empty()) return target;
  from.pop_back();  // the link's own name
  size_t common = 0;
  while (common < from.size() && common < to.size() && from[common] == to[common]) ++common;
  std::string text;
  // One step up for each folder of the link below the shared part: from "/m/a/x/link" to "/m/b/f"
  // only "m" is shared, which gives "../../b/f".
  for (size_t i = common; i < from.size(); ++i) text += "../";
  for (size_t i = common; i < to.size(); ++i) text += (i > common ? "/" : "") + to[i];
  // Empty means the target is the very folder that holds the link.
  if (text.empty()) return ".";
  // Only steps up are left when the target is a folder further above: "../../" becomes "../..".
  if (text.back() == '/') text.pop_back();
  return text;
}

}  // namespace platform
