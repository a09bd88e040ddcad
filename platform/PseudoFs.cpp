/*
 * Compares the file system type that statfs or fstatfs reports with a fixed list of magic numbers;
 * a failed call counts as not pseudo. The cache looks up the device number first and asks the
 * kernel about a device it does not know. Its lock covers the map alone, not the system calls.
 */
#include "platform/PseudoFs.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdint>

#include "platform/UniqueFd.h"

namespace platform {
namespace {

// Not every one of these is in every kernel's header.
constexpr uint32_t kConfigfs = 0x62656570;
constexpr uint32_t kFusectl = 0x65735543;
constexpr uint32_t kMqueue = 0x19800202;

}  // namespace

bool isPseudoFileSystemType(long fsType) {
  // f_type is signed on common platforms, so a magic with its top bit set, such as BPF_FS_MAGIC,
  // could arrive sign-extended; the cut to 32 bits lets it match.
  switch (static_cast<uint32_t>(fsType)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case PSTOREFS_MAGIC:
    case BPF_FS_MAGIC:
    case kConfigfs:
    case EFIVARFS_MAGIC:
    case kFusectl:
    case DEVPTS_SUPER_MAGIC:
    case kMqueue:
    case BINFMTFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case NSFS_MAGIC:
    case RDTGROUP_SUPER_MAGIC:
    case BINDERFS_SUPER_MAGIC:
    case OPENPROM_SUPER_MAGIC:
    case USBDEVICE_SUPER_MAGIC:
    case XENFS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

bool isPseudoFileSystem(int fd) {
  struct statfs st {};
  return fd >= 0 && ::fstatfs(fd, &st) == 0 && isPseudoFileSystemType(static_cast<long>(st.f_type));
}

bool isPseudoFileSystemPath(const std::string& path) {
  struct statfs st {};
  return ::statfs(path.c_str(), &st) == 0 && isPseudoFileSystemType(static_cast<long>(st.f_type));
}

bool PseudoFileSystemCache::onPseudo(dev_t device, int fd) {
  {
    std::lock_guard lock(mutex_);
    if (auto it = known_.find(device); it != known_.end()) return it->second;
  }
  // Two threads may both get here for a new device; each then stores its own answer, which does no
  // harm.
  const bool pseudo = isPseudoFileSystem(fd);
  std::lock_guard lock(mutex_);
  known_[device] = pseudo;
  return pseudo;
}

bool PseudoFileSystemCache::onPseudoAt(dev_t device, int dirFd, const char* name) {
  {
    // This lock must end with its block, since onPseudo below locks the same non-recursive mutex.
    std::lock_guard lock(mutex_);
    if (auto it = known_.find(device); it != known_.end()) return it->second;
  }
  // O_PATH does not really open the item, so a FIFO or device cannot block here. A failed open
  // gives false and stores nothing.
  const UniqueFd fd(::openat(dirFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
  return fd.valid() && onPseudo(device, fd.get());
}

}  // namespace platform
