/*
 * Reads what the file system records about an item and turns it into FileFacts, by path, by entry
 * of an open folder or by descriptor. All three ways go through factsFromStatx, so sizes, times
 * and kinds mean the same whichever was used; only the lookups by name can turn a folder into a
 * package. Beside them stand the hidden-name test and a walk that adds up a folder's contents.
 * SystemFacts offers the path lookup behind the FactsSource interface.
 */
#include "platform/FileFacts.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/Paths.h"
#include "platform/UniqueFd.h"

namespace platform {
namespace {

// Entries must be in lower case, because isPackageExtension lowers its argument before searching
// here.
constexpr std::array<std::string_view, 22> kPackageExtensions = {
    "app",    "bundle",   "plugin",  "kext",        "photoslibrary", "photolibrary", "migratedphotolibrary",
    "aplibrary", "rtfd",  "pkg",     "mpkg",        "xcodeproj",     "xcworkspace",  "xcarchive",
    "playground", "pages", "numbers", "key",        "band",          "logicx",       "fcpbundle",
    "imovielibrary"};

std::optional<FileFacts> factsFromStatx(const struct statx& st) {
  FileFacts f;
  const mode_t mode = st.stx_mode;
  f.mode = mode;
  // The kernel counts blocks in units of 512 bytes whatever the file system's block size, so 8
  // blocks are 4096 bytes. A sparse file can have less here than in dataSize.
  f.allocatedSize = static_cast<uint64_t>(st.stx_blocks) * 512u;
  f.dataSize = st.stx_size;
  f.device = makedev(st.stx_dev_major, st.stx_dev_minor);
  f.inode = st.stx_ino;
  f.linkCount = st.stx_nlink;
  f.modifiedNanos = static_cast<int64_t>(st.stx_mtime.tv_sec) * 1000000000LL + st.stx_mtime.tv_nsec;
  f.changedNanos = static_cast<int64_t>(st.stx_ctime.tv_sec) * 1000000000LL + st.stx_ctime.tv_nsec;
  // Some file systems report a birth time of 0 for old items: no date then.
  if ((st.stx_mask & STATX_BTIME) && (st.stx_btime.tv_sec != 0 || st.stx_btime.tv_nsec != 0))
    f.creationSeconds = static_cast<double>(st.stx_btime.tv_sec) + st.stx_btime.tv_nsec / 1e9;
  if (S_ISREG(mode)) f.kind = ItemKind::Regular;
  else if (S_ISDIR(mode)) f.kind = ItemKind::Folder;
  else f.kind = ItemKind::Other;
  return f;
}

std::optional<FileFacts> statxAt(int dirFd, const char* name, std::string_view forExtension) {
  struct statx st {};
  if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
            STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_INO | STATX_SIZE | STATX_BLOCKS | STATX_MTIME |
                STATX_CTIME | STATX_BTIME,
            &st) != 0)
    return std::nullopt;
  auto f = factsFromStatx(st);
  // The extension matters for folders alone: a regular file named "a.pkg" stays Regular.
  if (f && f->kind == ItemKind::Folder && isPackageExtension(pathExtension(forExtension)))
    f->kind = ItemKind::Package;
  return f;
}

}  // namespace

bool isPackageExtension(std::string_view extension) {
  if (extension.empty()) return false;
  const std::string lower = asciiLower(extension);
  return std::find(kPackageExtensions.begin(), kPackageExtensions.end(), lower) != kPackageExtensions.end();
}

std::optional<FileFacts> lstatFacts(const std::string& path) { return statxAt(AT_FDCWD, path.c_str(), path); }

std::optional<FileFacts> lstatFactsAt(int dirFd, const char* name) { return statxAt(dirFd, name, name); }

// Asks about the descriptor itself, so renaming or replacing the path meanwhile cannot change
// which file is described. The block count is not requested, so callers should not rely on
// allocatedSize from here.
std::optional<FileFacts> factsOfOpen(int fd) {
  struct statx st {};
  if (statx(fd, "", AT_EMPTY_PATH,
            STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_BTIME,
            &st) != 0)
    return std::nullopt;
  return factsFromStatx(st);
}

bool hiddenFileLists(const std::string& folder, std::string_view name) {
  std::ifstream in(joinPath(folder, ".hidden"), std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    // getline removes only the line feed, so a file with CR LF line ends would otherwise match no
    // name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == name) return true;
  }
  return false;
}

bool isHidden(const std::string& path) {
  const std::string name = lastPathComponent(path);
  // The leading dot is tested first, which spares reading the folder's ".hidden" file for such
  // names.
  if (!name.empty() && name[0] == '.') return true;
  return hiddenFileLists(stringByDeletingLastPathComponent(path), name);
}

ContentSize contentSize(const std::string& folder, SizeResource resource) {
  return contentSizeAt(AT_FDCWD, folder.c_str(), resource);
}

// Walks depth first, holding one open descriptor for each level it is in. Files are summed by
// name, so one with two hard links inside the folder counts twice. After an error the totals hold
// what was met until then, and complete is false.
ContentSize contentSizeAt(int dirFd, const char* name, SizeResource resource) {
  ContentSize out;
  UniqueFd root(openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // Explicit stack of open folders: deep trees must not exhaust the call stack.
  std::vector<DIR*> stack;
  DIR* first = root.valid() ? fdopendir(root.get()) : nullptr;
  if (!first) {
    out.complete = false;
    out.error = errno;
    return out;
  }
  root.release();  // the stream owns it now
  stack.push_back(first);
  while (!stack.empty()) {
    DIR* dir = stack.back();
    // readdir returns null both at the end and on an error; only an errno cleared beforehand tells
    // the two apart.
    errno = 0;
    dirent* e = readdir(dir);
    if (!e) {
      if (errno != 0) {
        out.complete = false;
        out.error = errno;
      }
      closedir(dir);
      // Popped at once after closing, even on an error, so that the clean-up loop at the end does
      // not close it a second time.
      stack.pop_back();
      if (!out.complete) break;
      continue;
    }
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st {};
    if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      out.complete = false;
      out.error = errno;
      break;
    }
    ++out.items;
    if (S_ISDIR(st.st_mode)) {
      // A folder's own entry adds nothing to the sum.
      UniqueFd fd(openat(dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      DIR* sub = fd.valid() ? fdopendir(fd.get()) : nullptr;
      if (!sub) {
        out.complete = false;
        out.error = errno;
        break;
      }
      fd.release();
      stack.push_back(sub);
    } else {
      // A file of 1000 bytes held in one 4096-byte block adds 4096 as Allocated and 1000 as Data.
      // Symbolic links add their own size, not their target's.
      out.bytes += resource == SizeResource::Allocated ? static_cast<uint64_t>(st.st_blocks) * 512u
                                                       : static_cast<uint64_t>(st.st_size);
    }
  }
  // Folders remain here only after an early stop; a finished walk has emptied the stack.
  for (DIR* d : stack) closedir(d);
  return out;
}

}  // namespace platform

#include "platform/FactsSource.h"

namespace platform {
namespace {
class SystemFacts final : public FactsSource {
 public:
  std::optional<FileFacts> facts(const std::string& path) const override { return lstatFacts(path); }
};
}  // namespace

// The instance is made on the first call, which the language keeps to one thread, and lasts until
// program exit, so callers may hold on to the reference.
const FactsSource& systemFacts() {
  static const SystemFacts instance;
  return instance;
}
}  // namespace platform
