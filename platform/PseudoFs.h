#pragma once
// File systems whose files the kernel makes up as they are read (/proc,
// /sys, cgroup and the like): reading them can block for ever, never end or
// have effects, and removing from them can change the running system. The
// scan and the removal treat what lies on them as absent.
#include <sys/types.h>

#include <mutex>
#include <string>
#include <unordered_map>

namespace platform {

// By the f_type of statfs: proc, sysfs, debugfs, tracefs, securityfs,
// cgroup and cgroup2, pstore, bpf, configfs, efivarfs, fusectl, devpts,
// mqueue, binfmt_misc, selinuxfs, smackfs, nsfs, resctrl, binderfs,
// openprom, usbdevfs, xenfs.
bool isPseudoFileSystemType(long fsType);
// The file system of an open descriptor (an O_PATH one will do).
bool isPseudoFileSystem(int fd);
// The file system of a path, following a last symbolic link; false when it
// cannot be told (a path too long, gone).
bool isPseudoFileSystemPath(const std::string& path);

// One answer per device, for walks that meet many items: safe from any thread.
class PseudoFileSystemCache {
 public:
  bool onPseudo(dev_t device, int fd);
  // An entry of an open folder, looked at without following a link.
  bool onPseudoAt(dev_t device, int dirFd, const char* name);

 private:
  std::mutex mutex_;
  std::unordered_map<dev_t, bool> known_;
};

}  // namespace platform
