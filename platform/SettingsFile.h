#pragma once
// Reading and writing a settings file without ever blocking on, writing
// through or replacing something that is not a regular file.
#include <cstddef>
#include <string>

namespace platform {

enum class SettingsRead {
  Ok,
  Missing,     // nothing under that name (or a link to nothing): the defaults apply
  NotRegular,  // a FIFO, device, socket or folder, or a link to one
  TooLarge,    // more than the given limit
  Failed,      // cannot be read (permissions, I/O)
};

struct SettingsBytes {
  SettingsRead status = SettingsRead::Failed;
  std::string bytes;
  std::string error;  // for the log or the user, when not Ok
};

// Follows a symbolic link to a regular file; checks the kind before opening
// and again on the open descriptor, which never blocks (O_NONBLOCK).
SettingsBytes readSettingsBytes(const std::string& path, size_t limit);

// Replaces the file with `bytes` in one rename of a temporary file made in the
// same folder (missing folders are made), keeping the old file's mode. Refuses
// when the name holds anything but a regular file, a symbolic link included,
// so nothing is ever written through a link or over a device. 0 or errno.
int writeSettingsBytes(const std::string& path, const std::string& bytes, std::string* error);

}  // namespace platform
