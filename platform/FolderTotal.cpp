#include "platform/FolderTotal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/UniqueFd.h"

namespace platform {

FolderTotal folderTotal(const std::string& folder, SizeResource resource) {
  FolderTotal out;
  UniqueFd root(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  DIR* first = root.valid() ? fdopendir(root.get()) : nullptr;
  if (first) root.release();  // the stream owns it now
  if (!first) {
    out.skipped = 1;
    out.unreadable = true;
    return out;
  }
  // Explicit stack: deep trees must not exhaust the call stack.
  std::vector<DIR*> stack{first};
  while (!stack.empty()) {
    DIR* dir = stack.back();
    errno = 0;
    dirent* e = readdir(dir);
    if (!e) {
      if (errno != 0) ++out.skipped;
      closedir(dir);
      stack.pop_back();
      continue;
    }
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st {};
    if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      ++out.skipped;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      UniqueFd fd(openat(dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      DIR* sub = fd.valid() ? fdopendir(fd.get()) : nullptr;
      if (!sub) {
        ++out.skipped;
        continue;
      }
      fd.release();
      // Another file system (/proc, /sys...) is summed like any folder; what
      // cannot be read there is counted as skipped.
      stack.push_back(sub);
    } else {
      out.bytes += resource == SizeResource::Allocated ? static_cast<uint64_t>(st.st_blocks) * 512u
                                                       : static_cast<uint64_t>(st.st_size);
    }
  }
  return out;
}

}  // namespace platform
