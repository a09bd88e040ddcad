#pragma once
// A small file system of a chosen type, made in an image file and mounted
// through a loop device for the life of the object. Tests skip with
// skipReason() where the tools, the kernel driver or loop devices are missing.
#include <functional>
#include <string>

namespace testsupport {

class LoopImage {
 public:
  // type: "vfat", "btrfs", "xfs" or "exfat" (through exfat-fuse on a loop
  // device, as kernels without the exfat driver mount it); sizeMiB: the image's size.
  LoopImage(const std::string& type, int sizeMiB);
  ~LoopImage();
  LoopImage(const LoopImage&) = delete;
  LoopImage& operator=(const LoopImage&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& skipReason() const { return reason_; }
  const std::string& path() const { return mountPoint_; }
  std::string operator/(const std::string& rel) const { return mountPoint_ + "/" + rel; }

 private:
  std::string dir_, image_, mountPoint_, reason_, loopDevice_;
  bool mounted_ = false;
};

// Runs `body` on a fresh image of each copy-on-write type (btrfs, XFS with
// reflinks), under a trace naming the type; a type that cannot be mounted
// is reported as skipped and left out.
void forEachCopyOnWriteDisk(const std::function<void(const LoopImage& fs, const char* type)>& body);

// Runs a shell command quietly; true when it exits with 0.
bool runQuietly(const std::string& command);

}  // namespace testsupport
