#include "removal/ContentCheck.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "platform/Digest.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"

namespace removal {
namespace {

constexpr const char* kDiffer = "contents differ from the kept copy";
constexpr const char* kSameEntry = "the same item as the kept copy, reached by another path";

// Where a path really leads: its folder resolved, its own name kept (the
// item itself may be a link).
std::string realLocation(const std::string& path) {
  const std::string folder = platform::stringByDeletingLastPathComponent(platform::absoluteNormalPath(path));
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free);
  if (!real) return platform::absoluteNormalPath(path);
  return platform::joinPath(real.get(), platform::lastPathComponent(path));
}

bool inside(const std::string& inner, const std::string& outer) {
  return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
         (outer == "/" || inner[outer.size()] == '/');
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Reads until the buffer is full or the file ends.
ssize_t readFull(int fd, char* buf, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, buf + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

std::string cannotRead(const std::string& path, int error) {
  return "cannot be compared with the kept copy (" + platform::displayText(path) + ": " + platform::errorText(error) +
         ")";
}

struct Entry {
  std::string name;
  struct stat st;
};

bool listFolder(const std::string& path, std::vector<Entry>& out, std::string& reason) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) {
    reason = cannotRead(path, errno);
    return false;
  }
  std::unique_ptr<DIR, int (*)(DIR*)> closer(dir, &::closedir);
  errno = 0;
  while (const dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    Entry entry;
    entry.name = e->d_name;
    if (::fstatat(::dirfd(dir), e->d_name, &entry.st, AT_SYMLINK_NOFOLLOW) != 0) {
      reason = cannotRead(platform::joinPath(path, entry.name), errno);
      return false;
    }
    out.push_back(std::move(entry));
    errno = 0;
  }
  if (errno) {
    reason = cannotRead(path, errno);
    return false;
  }
  return true;
}

std::string linkText(const std::string& path) {
  std::string target(4096, '\0');
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  target.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return target;
}

class FolderMatcher {
 public:
  explicit FolderMatcher(dev_t device) : device_(device) {}
  std::string reason;

  // Whether the folder `kept` holds everything of `copy`; appends file pairs.
  bool held(const std::string& copy, const std::string& kept, std::vector<std::pair<std::string, std::string>>& pairs) {
    std::vector<Entry> mine, theirs;
    if (!listFolder(copy, mine, reason) || !listFolder(kept, theirs, reason)) return false;
    std::vector<bool> used(theirs.size(), false);
    std::map<std::string, size_t> byName;
    for (size_t i = 0; i < theirs.size(); ++i) byName[theirs[i].name] = i;
    std::vector<const Entry*> left;
    for (const auto& c : mine) {
      auto it = byName.find(c.name);
      if (it != byName.end() && tryPair(copy, c, kept, theirs[it->second], pairs)) {
        used[it->second] = true;
      } else {
        if (!reason.empty()) return false;
        left.push_back(&c);
      }
    }
    // Renamed items: any unused item of equal content. Equal bytes pair
    // exactly; for sub-folders the first fit is taken, which in rare shapes
    // refuses a pairing that exists (a refusal, never a wrong removal).
    for (const Entry* c : left) {
      bool found = false;
      for (size_t i = 0; i < theirs.size() && !found; ++i) {
        if (used[i]) continue;
        if (tryPair(copy, *c, kept, theirs[i], pairs)) used[i] = found = true;
        if (!reason.empty()) return false;
      }
      if (!found) {
        reason = std::string(kDiffer) + " (" + platform::displayText(platform::joinPath(copy, c->name)) +
                 " has no equal in it)";
        return false;
      }
    }
    return true;
  }

 private:
  dev_t device_;

  bool tryPair(const std::string& copyFolder, const Entry& c, const std::string& keptFolder, const Entry& k,
               std::vector<std::pair<std::string, std::string>>& pairs) {
    const mode_t type = c.st.st_mode & S_IFMT;
    if (type != (k.st.st_mode & S_IFMT)) return false;
    const std::string cp = platform::joinPath(copyFolder, c.name), kp = platform::joinPath(keptFolder, k.name);
    switch (type) {
      case S_IFREG: {
        if (c.st.st_size != k.st.st_size) return false;
        ContentMatch m = compareFiles(cp, kp);
        if (!m.same) {
          if (m.reason != kDiffer) reason = m.reason;
          return false;
        }
        pairs.emplace_back(cp, kp);
        return true;
      }
      case S_IFDIR: {
        if (c.st.st_dev != device_) {
          reason = "holds another file system (" + platform::displayText(cp) + ")";
          return false;
        }
        std::vector<std::pair<std::string, std::string>> inner;
        if (!held(cp, kp, inner)) {
          // A mismatch inside one candidate is no error: another may fit.
          if (reason.rfind(kDiffer, 0) == 0) reason.clear();
          return false;
        }
        pairs.insert(pairs.end(), inner.begin(), inner.end());
        return true;
      }
      case S_IFLNK:
        return linkText(cp) == linkText(kp);
      case S_IFCHR:
      case S_IFBLK:
        return c.st.st_rdev == k.st.st_rdev;
      default:  // FIFOs and sockets hold no data
        return true;
    }
  }
};

}  // namespace

ContentMatch compareFiles(const std::string& copy, const std::string& kept) {
  ContentMatch result;
  Fd a{::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
  if (a.fd < 0) {
    result.reason = cannotRead(copy, errno);
    return result;
  }
  Fd b{::open(kept.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
  if (b.fd < 0) {
    result.reason = cannotRead(kept, errno);
    return result;
  }
  struct stat sa, sb;
  if (::fstat(a.fd, &sa) != 0 || ::fstat(b.fd, &sb) != 0 || !S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode)) {
    result.reason = "not a regular file";
    return result;
  }
  if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) {
    // Hard links share their bytes; one name seen twice (through a linked
    // folder) would be lost with its "copy".
    if (realLocation(copy) == realLocation(kept)) result.reason = kSameEntry;
    else result.same = true;
    return result;
  }
  if (sa.st_size != sb.st_size) {
    result.reason = kDiffer;
    return result;
  }
  ::posix_fadvise(a.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  ::posix_fadvise(b.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  thread_local std::vector<char> bufA(platform::kDigestBufferSize), bufB(platform::kDigestBufferSize);
  for (;;) {
    const ssize_t na = readFull(a.fd, bufA.data(), bufA.size());
    if (na < 0) {
      result.reason = cannotRead(copy, errno);
      return result;
    }
    const ssize_t nb = readFull(b.fd, bufB.data(), bufB.size());
    if (nb < 0) {
      result.reason = cannotRead(kept, errno);
      return result;
    }
    if (na != nb || std::memcmp(bufA.data(), bufB.data(), static_cast<size_t>(na)) != 0) {
      result.reason = kDiffer;
      return result;
    }
    if (na == 0) break;
  }
  result.same = true;
  return result;
}

ContentMatch folderHeldBy(const std::string& copy, const std::string& kept) {
  ContentMatch result;
  struct stat sc, sk;
  if (::lstat(copy.c_str(), &sc) != 0) {
    result.reason = cannotRead(copy, errno);
    return result;
  }
  if (::lstat(kept.c_str(), &sk) != 0) {
    result.reason = cannotRead(kept, errno);
    return result;
  }
  if (!S_ISDIR(sc.st_mode) || !S_ISDIR(sk.st_mode)) {
    result.reason = "not a folder";
    return result;
  }
  const std::string realCopy = realLocation(copy), realKept = realLocation(kept);
  if ((sc.st_dev == sk.st_dev && sc.st_ino == sk.st_ino) || realCopy == realKept) {
    result.reason = kSameEntry;
    return result;
  }
  if (inside(realCopy, realKept) || inside(realKept, realCopy)) {
    result.reason = "one copy lies inside the other";
    return result;
  }
  FolderMatcher matcher(sc.st_dev);
  result.same = matcher.held(copy, kept, result.filePairs);
  if (!result.same) {
    result.reason = matcher.reason.empty() ? kDiffer : matcher.reason;
    result.filePairs.clear();
  }
  return result;
}

}  // namespace removal
