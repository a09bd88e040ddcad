/*
 * Reads a settings file into memory up to a limit, and replaces one by renaming a finished
 * temporary file over it. Both check the kind of file twice: the read by name and then on its
 * descriptor, the write at the start and again just before the rename. The read reports through a
 * status and a text, the write through an errno value and an optional text. Once the temporary
 * file exists, each failure before the rename takes effect removes it.
 */
#include "platform/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/Paths.h"
#include "platform/UniqueFd.h"

namespace platform {
namespace {

std::string kindText(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a regular file";
}

SettingsBytes failure(SettingsRead status, std::string error) {
  SettingsBytes out;
  out.status = status;
  out.error = std::move(error);
  return out;
}

int makeFolders(const std::string& folder) {
  if (folder.empty() || folder == "/") return 0;
  struct stat st {};
  // stat follows links, so a link to a folder serves as that folder.
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  if (errno != ENOENT) return errno;
  if (const int rc = makeFolders(stringByDeletingLastPathComponent(folder))) return rc;
  // EEXIST counts as success: another process may have made the folder since the stat above.
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

}  // namespace

SettingsBytes readSettingsBytes(const std::string& path, size_t limit) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    // ENOTDIR means that a parent in the path is not a folder, so nothing can exist under this
    // name.
    if (errno == ENOENT || errno == ENOTDIR) return failure(SettingsRead::Missing, std::strerror(errno));
    return failure(SettingsRead::Failed, std::strerror(errno));
  }
  // Comes before the open because merely opening a device can have effects.
  if (!S_ISREG(st.st_mode)) return failure(SettingsRead::NotRegular, kindText(st.st_mode));
  // Should a FIFO take the name after the check, O_NONBLOCK opens it without waiting for a writer;
  // O_NOCTTY keeps a terminal from becoming the controlling one.
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) return failure(SettingsRead::Failed, std::strerror(errno));
  const int fd = file.get();
  // The name may have been swapped between the two looks.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return failure(SettingsRead::NotRegular, kindText(st.st_mode));
  // An early way out only: the file may grow while it is read, so the loop checks the bytes it
  // really got. Exactly limit bytes still pass.
  if (static_cast<uint64_t>(st.st_size) > limit)
    return failure(SettingsRead::TooLarge, "larger than " + std::to_string(limit) + " bytes");
  SettingsBytes out;
  std::vector<char> buf(64 * 1024);
  for (;;) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure(SettingsRead::Failed, std::strerror(errno));
    if (n == 0) break;
    out.bytes.append(buf.data(), static_cast<size_t>(n));
    if (out.bytes.size() > limit) return failure(SettingsRead::TooLarge, "larger than " + std::to_string(limit) + " bytes");
  }
  out.status = SettingsRead::Ok;
  return out;
}

int writeSettingsBytes(const std::string& path, const std::string& bytes, std::string* error) {
  auto fail = [&](int rc, const std::string& why) {
    if (error) *error = why;
    return rc;
  };
  struct stat st {};
  mode_t mode = 0600;
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return fail(EEXIST, path + " is " + kindText(st.st_mode) + "; not replaced");
    mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    return fail(errno, std::strerror(errno));
  }
  const std::string folder = stringByDeletingLastPathComponent(path);
  if (const int rc = makeFolders(folder)) return fail(rc, folder + ": " + std::strerror(rc));

  // The same folder means the same file system, which rename needs. For "/a/b.conf" the pattern is
  // "/a/.b.conf.XXXXXX", and mkstemp writes the real name into temp.
  std::string temp = (folder.empty() ? std::string() : folder + "/") + "." + lastPathComponent(path) + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail(errno, std::string("cannot make a temporary file: ") + std::strerror(errno));
  auto abandon = [&](int rc) {
    ::close(fd);
    ::unlink(temp.c_str());
    return fail(rc, std::string("cannot write ") + temp + ": " + std::strerror(rc));
  };
  // write may take only part of the bytes, so the next round goes on from where it stopped.
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return abandon(errno);
    at += static_cast<size_t>(n);
  }
  // mkstemp makes the file with mode 0600, so the wanted mode is set here, unaffected by the
  // umask. Without the fsync before the rename, a crash could leave the settings name on an empty
  // or partial file.
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) return abandon(errno);
  // close can report a delayed write error, as on NFS. The descriptor is not to be closed again,
  // so abandon is not used here.
  if (::close(fd) != 0) {
    const int rc = errno;
    ::unlink(temp.c_str());
    return fail(rc, std::strerror(rc));
  }
  // Looked at again: only a regular file (or nothing) is ever replaced.
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    ::unlink(temp.c_str());
    return fail(EEXIST, path + " is " + kindText(st.st_mode) + "; not replaced");
  }
  // The name changes over in one step, so a reader opens either the whole old file or the whole
  // new one.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int rc = errno;
    ::unlink(temp.c_str());
    return fail(rc, std::strerror(rc));
  }
  // Syncing the folder makes the rename itself last through a crash. The new file is already in
  // place, so a failure here does not change the result.
  if (const UniqueFd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir.valid())
    ::fsync(dir.get());
  return 0;
}

}  // namespace platform
