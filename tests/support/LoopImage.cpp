/*
 * Builds a file system in steps: temporary folder, sparse image file, mkfs, then mount. A step
 * that fails records its reason and returns with the object unmounted, so callers check mounted()
 * before using the path. The destructor undoes whatever had been reached. The steps go through
 * runQuietly, so a missing tool shows up as a failed command.
 */
#include "support/LoopImage.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace testsupport {

void forEachCopyOnWriteDisk(const std::function<void(const LoopImage&, const char*)>& body) {
  struct Disk {
    const char* type;
    int sizeMiB;  // the smallest each mkfs accepts, with room for the tests' files
  };
  for (const Disk& disk : {Disk{"btrfs", 256}, Disk{"xfs", 320}}) {
    SCOPED_TRACE(disk.type);
    LoopImage fs(disk.type, disk.sizeMiB);
    // A plain continue lets the next type still run; GTEST_SKIP would return from the whole
    // function.
    if (!fs.mounted()) {
      std::printf("[  SKIPPED ] %s: %s\n", disk.type, fs.skipReason().c_str());
      continue;
    }
    body(fs, disk.type);
  }
}

bool runQuietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

namespace {
std::string makeFsCommand(const std::string& type, const std::string& image) {
  if (type == "vfat") return "mkfs.vfat " + image;
  if (type == "btrfs") return "mkfs.btrfs -q -f " + image;
  if (type == "xfs") return "mkfs.xfs -q -f -m reflink=1 " + image;
  if (type == "exfat") return "mkfs.exfat " + image;
  // An unknown type gets a command that fails, so it ends as an mkfs failure with a reason.
  return "false";
}
}  // namespace

LoopImage::LoopImage(const std::string& type, int sizeMiB) {
  char templ[] = "/tmp/twinsweep-loop-XXXXXX";
  if (!::mkdtemp(templ)) {
    reason_ = "cannot make a temporary folder";
    return;
  }
  dir_ = templ;
  image_ = dir_ + "/image";
  mountPoint_ = dir_ + "/mnt";
  std::filesystem::create_directory(mountPoint_);
  if (!runQuietly("truncate -s " + std::to_string(sizeMiB) + "M " + image_)) {
    reason_ = "cannot make the image file";
    return;
  }
  if (!runQuietly(makeFsCommand(type, image_))) {
    reason_ = "cannot make a " + type + " file system (is its mkfs installed?)";
    return;
  }
  if (type == "exfat") {
    // The kernel's exfat driver first, else the FUSE one on a loop device of our own.
    if (runQuietly("mount -o loop -t exfat " + image_ + " " + mountPoint_)) {
      mounted_ = true;
      return;
    }
    // losetup prints the device it chose, such as /dev/loop0 and a newline. The newline is
    // stripped below because it would split the mount command in two.
    if (FILE* p = ::popen(("losetup -f --show " + image_ + " 2>/dev/null").c_str(), "r")) {
      char line[256] = {};
      if (std::fgets(line, sizeof line, p)) loopDevice_ = line;
      ::pclose(p);
      while (!loopDevice_.empty() && (loopDevice_.back() == '\n' || loopDevice_.back() == ' ')) loopDevice_.pop_back();
    }
    // If this mount fails, loopDevice_ stays set so that the destructor still detaches the device.
    if (loopDevice_.empty() || !runQuietly("mount.exfat-fuse " + loopDevice_ + " " + mountPoint_)) {
      reason_ = "cannot mount an exfat image here (no exfat driver, exfat-fuse, FUSE or loop devices)";
      return;
    }
    mounted_ = true;
    return;
  }
  if (!runQuietly("mount -o loop -t " + type + " " + image_ + " " + mountPoint_)) {
    reason_ = "cannot mount a " + type + " loop image here (no driver, no loop devices or no privilege)";
    return;
  }
  mounted_ = true;
}

LoopImage::~LoopImage() {
  // The order matters: unmount, detach the device, then delete the folder. A busy mount is
  // detached lazily, so that remove_all does not walk into the mounted file system.
  if (mounted_ && ::umount(mountPoint_.c_str()) != 0) ::umount2(mountPoint_.c_str(), MNT_DETACH);
  if (!loopDevice_.empty()) runQuietly("losetup -d " + loopDevice_);
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

}  // namespace testsupport
