/*
 * Decides whether a kept file or folder holds the contents of a copy, and deletes a folder's
 * entries only while they match what was recorded. The path-based forms locate both items, check
 * their kind and pass descriptors on to the descriptor-based forms. A folder comparison fills a
 * CheckedItem tree, which recordFolder can also build without comparing. stillAsChecked,
 * firstUndeletable and deleteAsChecked then walk that tree against the disk. Entries are reached
 * by name relative to an open folder, and a refusal is explained in a reason text.
 */
#include "removal/ContentCheck.h"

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
#include "removal/Texts.h"

namespace removal {
namespace {

constexpr const char* kCopyChanged = "changed since the scan";
constexpr const char* kKeptChanged = "the kept copy it is compared with changed since the scan";

std::string shown(const std::string& path) { return platform::displayText(path); }

template <class... Args>
std::string say(const char* text, const Args&... args) {
  return texts::translated("removal::Remover", text, args...);
}

// Where a path really leads: its folder resolved, its own name kept (the
// item itself may be a link).
std::string realLocation(const std::string& path) {
  // realpath on the whole path would also follow a link in the last name, so only the folder is
  // resolved. If that fails, the normalized path stands in.
  const std::string folder = platform::stringByDeletingLastPathComponent(platform::absoluteNormalPath(path));
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free);
  if (!real) return platform::absoluteNormalPath(path);
  return platform::joinPath(real.get(), platform::lastPathComponent(path));
}

// True only for a strict descendant. "/a/b" is inside "/a" because the character after the prefix
// is a slash; "/ab" is not. The root already ends in its slash, hence its own case.
bool inside(const std::string& inner, const std::string& outer) {
  return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
         (outer == "/" || inner[outer.size()] == '/');
}

// Reads until the buffer is full or the file ends; -errno on failure.
ssize_t readFull(int fd, char* buf, size_t size) {
  size_t done = 0;
  // read may deliver less than asked. Looping makes a short count mean the end of the file, so
  // bytesEqual can compare blocks of the same length from both files.
  while (done < size) {
    const ssize_t n = ::read(fd, buf + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -errno;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

std::string cannotRead(const std::string& path, int error) {
  return say(QT_TRANSLATE_NOOP("removal::Remover", "cannot be compared with the kept copy (%1: %2)"), shown(path), platform::errorText(error));
}

struct Entry {
  std::string name;
  platform::ItemStat st;
};

// Returns 0 or an error number. failedName is set only when a single entry could not be looked at;
// left empty, it tells the caller that listing the folder itself failed.
int listFolder(int fd, std::vector<Entry>& out, std::string& failedName) {
  std::vector<std::string> names;
  if (int rc = platform::listNames(fd, names)) return rc;
  out.reserve(names.size());
  for (auto& n : names) {
    Entry e;
    if (int rc = platform::statAt(fd, n, e.st)) {
      if (rc == ENOENT) continue;  // gone since the listing: nothing to pair
      failedName = n;
      return rc;
    }
    e.name = std::move(n);
    out.push_back(std::move(e));
  }
  return 0;
}

std::string linkTextAt(int dirFd, const std::string& name) {
  std::string target(4096, '\0');
  const ssize_t n = ::readlinkat(dirFd, name.c_str(), target.data(), target.size());
  // readlinkat writes no terminator, so its return value gives the length.
  target.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return target;
}

// Compares block by block until both files end together. Two equal 10-byte files match in the
// first round, and the second round reads 0 from both and returns true. Unequal counts are refused
// before memcmp, so it looks only at bytes just read. On false, reason holds either a read error
// or kContentsDiffer.
bool bytesEqual(int a, int b, const std::string& pathA, const std::string& pathB, std::string& reason) {
  ::posix_fadvise(a, 0, 0, POSIX_FADV_SEQUENTIAL);
  ::posix_fadvise(b, 0, 0, POSIX_FADV_SEQUENTIAL);
  // One pair of buffers per thread, reused from file to file, so large trees do not allocate for
  // each comparison.
  thread_local std::vector<char> bufA(platform::kDigestBufferSize), bufB(platform::kDigestBufferSize);
  for (;;) {
    const ssize_t na = readFull(a, bufA.data(), bufA.size());
    if (na < 0) {
      reason = cannotRead(pathA, static_cast<int>(-na));
      return false;
    }
    const ssize_t nb = readFull(b, bufB.data(), bufB.size());
    if (nb < 0) {
      reason = cannotRead(pathB, static_cast<int>(-nb));
      return false;
    }
    if (na != nb || std::memcmp(bufA.data(), bufB.data(), static_cast<size_t>(na)) != 0) {
      reason = kContentsDiffer;
      return false;
    }
    if (na == 0) return true;
  }
}

// Pairs a copy's entries with those of a kept folder, recursively. The shared reason carries the
// protocol: false with an empty reason from tryPair means these two do not match and another
// candidate may, while a non-empty reason ends the whole comparison. Extra entries in the kept
// folder do no harm.
class FolderMatcher {
 public:
  FolderMatcher(const platform::ItemStat& root, FolderUse use) : root_(root), use_(use) {}
  std::string reason;

  // Whether the folder `kept` holds everything of `copy`; records the
  // copy's entries in `node` and appends file pairs.
  bool held(int copyFd, const std::string& copy, int keptFd, const std::string& kept, CheckedItem& node,
            std::vector<std::pair<std::string, std::string>>& pairs) {
    std::vector<Entry> mine, theirs;
    std::string failed;
    if (int rc = listFolder(copyFd, mine, failed)) {
      reason = cannotRead(failed.empty() ? copy : platform::joinPath(copy, failed), rc);
      return false;
    }
    if (int rc = listFolder(keptFd, theirs, failed)) {
      reason = cannotRead(failed.empty() ? kept : platform::joinPath(kept, failed), rc);
      return false;
    }
    // The whole level is checked before any pairing, so a mount point or forbidden special file
    // here refuses the folder before its files are read.
    for (const auto& c : mine)
      if (!acceptable(c, platform::joinPath(copy, c.name))) return false;
    // Each kept entry may answer for one entry of the copy only. With equal files x and y in the
    // copy and x alone in the kept folder, y is refused.
    std::vector<bool> used(theirs.size(), false);
    std::map<std::string, size_t> byName;
    for (size_t i = 0; i < theirs.size(); ++i) byName[theirs[i].name] = i;
    std::vector<const Entry*> left;
    // The same name is tried first, as the likeliest match. With a and b in the copy, a and c in
    // the kept folder, and b equal to c, a pairs by name and b is left over until the loop below
    // reaches c.
    for (const auto& c : mine) {
      auto it = byName.find(c.name);
      if (it != byName.end() && tryPair(copyFd, copy, c, keptFd, kept, theirs[it->second], node, pairs)) {
        used[it->second] = true;
      } else {
        // A reason here is an error or a change on disk, not a mere difference, so trying other
        // candidates would hide it.
        if (!reason.empty()) return false;
        left.push_back(&c);
      }
    }
    // Renamed items: any unused item of equal content. Equal bytes pair
    // exactly; for sub-folders the first fit is taken, which in rare shapes
    // refuses a pairing that exists (a refusal, never a wrong removal).
    // Sockets, FIFOs and devices hold nothing to compare: only their name
    // pairs them.
    for (const Entry* c : left) {
      bool found = false;
      if (!c->st.isSpecial())
        for (size_t i = 0; i < theirs.size() && !found; ++i) {
          if (used[i]) continue;
          if (tryPair(copyFd, copy, *c, keptFd, kept, theirs[i], node, pairs)) used[i] = found = true;
          if (!reason.empty()) return false;
        }
      if (!found) {
        reason = std::string(kContentsDiffer) + " (" + shown(platform::joinPath(copy, c->name)) + " has no equal in it)";
        return false;
      }
    }
    return true;
  }

 private:
  platform::ItemStat root_;
  FolderUse use_;

  bool acceptable(const Entry& c, const std::string& path) {
    // Compared with the copy's top folder at every depth. The mount id also catches a bind mount,
    // which can have the same device number; an id of 0 on either side leaves the decision to the
    // device.
    const bool otherMount = c.st.device != root_.device ||
                            (root_.mountId && c.st.mountId && c.st.mountId != root_.mountId);
    if (otherMount) {
      reason = say(QT_TRANSLATE_NOOP("removal::Remover", "holds a mount point (%1)"), shown(path));
      return false;
    }
    if (use_ == FolderUse::Destroy && c.st.isSpecial()) {
      reason = say(QT_TRANSLATE_NOOP("removal::Remover", "holds a socket, FIFO or device (%1), which is never deleted"), shown(path));
      return false;
    }
    return true;
  }

  // Tests one entry against one candidate and adds it to node only on success, so a rejected
  // candidate leaves nothing in the record. Cheap tests on type and size come before any bytes are
  // read.
  bool tryPair(int copyFd, const std::string& copyFolder, const Entry& c, int keptFd, const std::string& keptFolder,
               const Entry& k, CheckedItem& node, std::vector<std::pair<std::string, std::string>>& pairs) {
    if (c.st.type != k.st.type) return false;
    const std::string cp = platform::joinPath(copyFolder, c.name), kp = platform::joinPath(keptFolder, k.name);
    CheckedItem item{c.name, c.st, {}};
    switch (c.st.type) {
      case S_IFREG: {
        if (c.st.size != k.st.size) return false;
        ContentMatch m = compareFilesAt(copyFd, c.name, c.st, cp, keptFd, k.name, k.st, kp);
        if (!m.same) {
          // Different contents leave reason empty so the search goes on; an unreadable or changed
          // file is passed up and stops it.
          if (m.reason != kContentsDiffer) reason = m.reason;
          return false;
        }
        pairs.emplace_back(cp, kp);
        break;
      }
      case S_IFDIR: {
        platform::UniqueFd sub, subKept;
        platform::ItemStat now;
        if (int rc = platform::openFolderAt(copyFd, c.name, sub)) {
          reason = cannotRead(cp, rc);
          return false;
        }
        if (int rc = platform::openFolderAt(keptFd, k.name, subKept)) {
          reason = cannotRead(kp, rc);
          return false;
        }
        // The name may have been given to another folder between the listing and the open.
        // Checking the descriptor ensures that the folder walked is the one recorded.
        if (platform::statOpen(sub.get(), now) != 0 || !now.sameInode(c.st)) {
          reason = say(QT_TRANSLATE_NOOP("removal::Remover", "changed since the scan (%1 was replaced during the comparison)"), shown(cp));
          return false;
        }
        // Pairs are collected apart and appended only when the whole sub-folder fits; otherwise
        // files matched inside a rejected candidate would remain in the result.
        std::vector<std::pair<std::string, std::string>> inner;
        if (!held(sub.get(), cp, subKept.get(), kp, item, inner)) {
          // A mismatch inside one candidate is no error: another may fit.
          if (reason.rfind(kContentsDiffer, 0) == 0) reason.clear();
          return false;
        }
        pairs.insert(pairs.end(), inner.begin(), inner.end());
        break;
      }
      case S_IFLNK:
        if (linkTextAt(copyFd, c.name) != linkTextAt(keptFd, k.name)) return false;
        break;
      default:  // sockets, FIFOs, devices: by exact name and kind
        if (c.name != k.name || c.st.rdev != k.st.rdev) return false;
        break;
    }
    node.children.push_back(std::move(item));
    return true;
  }
};

}  // namespace

// Compares two files in steps: open both, check that the descriptors still show what the caller
// saw, settle the cheap cases by inode and size, read the bytes, then look at both again. same
// becomes true only at the end of one of these paths; the refusals set reason.
ContentMatch compareFilesAt(int copyDir, const std::string& copyName, const platform::ItemStat& copySeen,
                            const std::string& copyPath, int keptDir, const std::string& keptName,
                            const platform::ItemStat& keptSeen, const std::string& keptPath) {
  ContentMatch result;
  platform::UniqueFd a, b;
  if (int rc = platform::openFileAt(copyDir, copyName, a)) {
    // EINVAL from the open is reported as a change since the scan, other errors with their own
    // text.
    result.reason = rc == EINVAL ? std::string(kCopyChanged) : cannotRead(copyPath, rc);
    return result;
  }
  if (int rc = platform::openFileAt(keptDir, keptName, b)) {
    result.reason = rc == EINVAL ? std::string(kKeptChanged) : cannotRead(keptPath, rc);
    return result;
  }
  platform::ItemStat sa, sb;
  if (int rc = platform::statOpen(a.get(), sa)) {
    result.reason = cannotRead(copyPath, rc);
    return result;
  }
  if (int rc = platform::statOpen(b.get(), sb)) {
    result.reason = cannotRead(keptPath, rc);
    return result;
  }
  // The descriptors must hold what was looked at.
  if (!sa.sameAs(copySeen)) {
    result.reason = kCopyChanged;
    return result;
  }
  if (!sb.sameAs(keptSeen)) {
    result.reason = kKeptChanged;
    return result;
  }
  if (sa.sameInode(sb)) {
    result.same = true;  // hard links share their bytes
    return result;
  }
  if (sa.size != sb.size) {
    result.reason = kContentsDiffer;
    return result;
  }
  // Empty files are equal; pseudo files that say 0 may never end.
  if (sa.size == 0) {
    result.same = true;
    return result;
  }
  if (!bytesEqual(a.get(), b.get(), copyPath, keptPath, result.reason)) return result;
  // An edit while it was read leaves other times or another size behind.
  platform::ItemStat afterA, afterB;
  if (platform::statOpen(a.get(), afterA) != 0 || !afterA.sameAs(sa)) {
    result.reason = say(QT_TRANSLATE_NOOP("removal::Remover", "changed since the scan (%1 was written during the comparison)"), shown(copyPath));
    return result;
  }
  if (platform::statOpen(b.get(), afterB) != 0 || !afterB.sameAs(sb)) {
    result.reason = kKeptChanged;
    return result;
  }
  result.same = true;
  return result;
}

// Works on folders the caller has already opened and does not close them. On success, tree records
// the copy's entries and filePairs lists which kept file stands for which file of the copy.
ContentMatch folderHeldAt(int copyFd, const std::string& copyPath, int keptFd, const std::string& keptPath,
                          FolderUse use) {
  ContentMatch result;
  platform::ItemStat sc, sk;
  if (int rc = platform::statOpen(copyFd, sc)) {
    result.reason = cannotRead(copyPath, rc);
    return result;
  }
  if (int rc = platform::statOpen(keptFd, sk)) {
    result.reason = cannotRead(keptPath, rc);
    return result;
  }
  // A folder compared with itself would match entirely, though there is no second copy.
  if (sc.sameInode(sk)) {
    result.reason = kSameEntry;
    return result;
  }
  // The copy's own stat is the reference for mounts, so the kept folder may lie on another file
  // system.
  FolderMatcher matcher(sc, use);
  result.tree.stat = sc;
  result.same = matcher.held(copyFd, copyPath, keptFd, keptPath, result.tree, result.filePairs);
  if (!result.same) {
    result.reason = matcher.reason.empty() ? kContentsDiffer : matcher.reason;
    // Entries matched before the refusal are dropped, so a caller cannot take a partial record for
    // a complete one.
    result.filePairs.clear();
    result.tree.children.clear();
  }
  return result;
}

// Returns empty text when the two places are independent. Otherwise removing one would also remove
// the other or part of it, even when links make the paths look unrelated.
std::string overlapOf(const std::string& copy, const std::string& kept) {
  const std::string realCopy = realLocation(copy), realKept = realLocation(kept);
  if (realCopy == realKept) return kSameEntry;
  if (inside(realCopy, realKept) || inside(realKept, realCopy)) return kNested;
  return {};
}

namespace {
// Opens the item at a path for the path-based forms; its parent's descriptor
// and its own look.
struct Located {
  platform::UniqueFd parent;
  std::string name;
  platform::ItemStat st;
  // 0 or the error number of the first step that failed; st is filled only when it is 0.
  int error = 0;
};
Located locate(const std::string& path) {
  Located l;
  l.error = platform::openParent(path, l.parent, l.name);
  if (!l.error) l.error = platform::statAt(l.parent.get(), l.name, l.st);
  return l;
}
}  // namespace

ContentMatch compareFiles(const std::string& copy, const std::string& kept) {
  ContentMatch result;
  Located a = locate(copy), b = locate(kept);
  if (a.error || b.error) {
    result.reason = cannotRead(a.error ? copy : kept, a.error ? a.error : b.error);
    return result;
  }
  if (!a.st.isRegular() || !b.st.isRegular()) {
    result.reason = say(QT_TRANSLATE_NOOP("removal::Remover", "not a regular file"));
    return result;
  }
  // One inode alone is not a refusal: hard links under different names go on to compareFilesAt,
  // which counts them as equal. Only two paths that lead to the same directory entry are refused.
  if (a.st.sameInode(b.st) && !overlapOf(copy, kept).empty()) {
    result.reason = kSameEntry;
    return result;
  }
  return compareFilesAt(a.parent.get(), a.name, a.st, copy, b.parent.get(), b.name, b.st, kept);
}

// Refuses the same folder and nested folders before opening either, then compares under the
// Destroy rules, so a socket, FIFO or device anywhere in the copy refuses it.
ContentMatch folderHeldBy(const std::string& copy, const std::string& kept) {
  ContentMatch result;
  Located a = locate(copy), b = locate(kept);
  if (a.error || b.error) {
    result.reason = cannotRead(a.error ? copy : kept, a.error ? a.error : b.error);
    return result;
  }
  if (!a.st.isDir() || !b.st.isDir()) {
    result.reason = say(QT_TRANSLATE_NOOP("removal::Remover", "not a folder"));
    return result;
  }
  if (a.st.sameInode(b.st)) {
    result.reason = kSameEntry;
    return result;
  }
  if (std::string overlap = overlapOf(copy, kept); !overlap.empty()) {
    result.reason = overlap;
    return result;
  }
  platform::UniqueFd fa, fb;
  if (int rc = platform::openFolderAt(a.parent.get(), a.name, fa)) {
    result.reason = cannotRead(copy, rc);
    return result;
  }
  if (int rc = platform::openFolderAt(b.parent.get(), b.name, fb)) {
    result.reason = cannotRead(kept, rc);
    return result;
  }
  return folderHeldAt(fa.get(), copy, fb.get(), kept, FolderUse::Destroy);
}

namespace {
// The pointer refers into folder.children and is valid only while that list stays unchanged. Null
// means the name was not recorded.
const CheckedItem* recorded(const CheckedItem& folder, const std::string& name) {
  for (const auto& c : folder.children)
    if (c.name == name) return &c;
  return nullptr;
}

// The entry as it was compared: a folder the same folder on the same mount,
// anything else unchanged in every respect.
bool unchangedEntry(const CheckedItem& rec, const platform::ItemStat& now, uint64_t mountId) {
  if (now.type != rec.stat.type || !now.sameInode(rec.stat)) return false;
  // A mount id of 0 means it is not known, and the test is skipped.
  if (mountId && now.mountId && now.mountId != mountId) return false;
  // For a folder, identity is enough here; the callers descend and check its entries one by one.
  return rec.stat.isDir() || now.sameAs(rec.stat);
}
}  // namespace

// Makes the tree a later check or deletion needs when no comparison has made one. On false, why
// tells the cause and tree may hold the entries visited before it, so it must not be used.
bool recordFolder(int fd, const std::string& path, FolderUse use, CheckedItem& tree, std::string& why) {
  platform::ItemStat root;
  if (int rc = platform::statOpen(fd, root)) {
    why = cannotRead(path, rc);
    return false;
  }
  tree.stat = root;
  tree.children.clear();
  // Every entry of the copy against itself by name: the matcher's rules for
  // mounts and special files, without reading any bytes.
  struct Walk {
    const platform::ItemStat& root;
    FolderUse use;
    std::string& why;
    // Adds a folder's entries to node depth first; an item joins its parent only after everything
    // below it was recorded.
    bool at(int dirFd, const std::string& folder, CheckedItem& node) {
      std::vector<Entry> entries;
      std::string failedName;
      if (int rc = listFolder(dirFd, entries, failedName)) {
        why = cannotRead(failedName.empty() ? folder : platform::joinPath(folder, failedName), rc);
        return false;
      }
      for (auto& e : entries) {
        const std::string p = platform::joinPath(folder, e.name);
        if (e.st.device != root.device || (root.mountId && e.st.mountId && e.st.mountId != root.mountId)) {
          why = say(QT_TRANSLATE_NOOP("removal::Remover", "holds a mount point (%1)"), shown(p));
          return false;
        }
        if (use == FolderUse::Destroy && e.st.isSpecial()) {
          why = say(QT_TRANSLATE_NOOP("removal::Remover", "holds a socket, FIFO or device (%1), which is never deleted"), shown(p));
          return false;
        }
        CheckedItem item{e.name, e.st, {}};
        if (e.st.isDir()) {
          platform::UniqueFd sub;
          if (int rc = platform::openFolderAt(dirFd, e.name, sub)) {
            why = cannotRead(p, rc);
            return false;
          }
          if (!at(sub.get(), p, item)) return false;
        }
        node.children.push_back(std::move(item));
      }
      return true;
    }
  } walk{root, use, why};
  return walk.at(fd, path, tree);
}

// Looks for anything new or altered since the tree was recorded, without changing the disk. It
// starts from the names present now, so an entry that has vanished is no objection.
bool stillAsChecked(int dirFd, const CheckedItem& checked, const std::string& path, std::string& why) {
  std::vector<std::string> names;
  if (int rc = platform::listNames(dirFd, names)) {
    why = cannotRead(path, rc);
    return false;
  }
  for (const auto& n : names) {
    const std::string at = platform::joinPath(path, n);
    const CheckedItem* rec = recorded(checked, n);
    platform::ItemStat now;
    if (int rc = platform::statAt(dirFd, n, now)) {
      if (rc == ENOENT) continue;
      why = cannotRead(at, rc);
      return false;
    }
    if (!rec) {
      why = say(QT_TRANSLATE_NOOP("removal::Remover", "changed since the scan (%1 appeared during the comparison)"), shown(at));
      return false;
    }
    if (!unchangedEntry(*rec, now, checked.stat.mountId)) {
      why = say(QT_TRANSLATE_NOOP("removal::Remover", "changed since the scan (%1 changed during the comparison)"), shown(at));
      return false;
    }
    if (rec->stat.isDir()) {
      platform::UniqueFd sub;
      if (int rc = platform::openFolderAt(dirFd, n, sub)) {
        why = cannotRead(at, rc);
        return false;
      }
      platform::ItemStat opened;
      // The name was looked at and opened in two steps; this confirms that the opened folder is
      // still the recorded one.
      if (platform::statOpen(sub.get(), opened) != 0 || !opened.sameInode(rec->stat)) {
        why = say(QT_TRANSLATE_NOOP("removal::Remover", "changed since the scan (%1 changed during the comparison)"), shown(at));
        return false;
      }
      // The recursion takes the expected mount from the folder it is given, so the top folder's id
      // is handed down. Every level is thus held to the mount the check began on.
      CheckedItem inner = *rec;
      inner.stat.mountId = checked.stat.mountId;
      if (!stillAsChecked(sub.get(), inner, at, why)) return false;
    }
  }
  return true;
}

// Finds the first recorded folder whose entries could not be removed, without removing anything;
// empty text means none was found. Removing an entry needs write and search rights on its folder,
// not on the entry, so only folders are tested. AT_EACCESS asks for the effective user, as the
// deletion itself does.
std::string firstUndeletable(int dirFd, const CheckedItem& checked, const std::string& path) {
  if (::faccessat(dirFd, ".", W_OK | X_OK, AT_EACCESS) != 0) {
    // errno is saved first, since building the text may overwrite it.
    const int rc = errno;
    return shown(path) + ": " + platform::errorText(rc);
  }
  for (const auto& rec : checked.children) {
    if (!rec.stat.isDir()) continue;
    platform::UniqueFd sub;
    const std::string at = platform::joinPath(path, rec.name);
    if (int rc = platform::openFolderAt(dirFd, rec.name, sub)) return shown(at) + ": " + platform::errorText(rc);
    if (std::string why = firstUndeletable(sub.get(), rec, at); !why.empty()) return why;
  }
  return {};
}

// Deletes the recorded entries below dirFd but not that folder itself. Returns 0, an error number,
// or -1 when something no longer matches the record. It stops at the first problem, and what was
// deleted until then stays deleted. Unrecorded names directly in dirFd are not looked for here;
// stillAsChecked does that.
int deleteAsChecked(int dirFd, const CheckedItem& checked, const std::string& path, std::string& why) {
  for (const auto& rec : checked.children) {
    const std::string at = platform::joinPath(path, rec.name);
    platform::ItemStat now;
    if (int rc = platform::statAt(dirFd, rec.name, now)) {
      // An entry that is already gone needs no deletion, so it counts as done.
      if (rc == ENOENT) continue;
      why = shown(at) + ": " + platform::errorText(rc);
      return rc;
    }
    // Checked again right before each deletion, because time has passed since the comparison and
    // the entry may have been edited or replaced.
    if (!unchangedEntry(rec, now, checked.stat.mountId)) {
      why = shown(at) + " changed during the removal";
      return -1;
    }
    if (rec.stat.isDir()) {
      platform::UniqueFd sub;
      if (int rc = platform::openFolderAt(dirFd, rec.name, sub)) {
        why = shown(at) + ": " + platform::errorText(rc);
        return rc;
      }
      platform::ItemStat opened;
      if (platform::statOpen(sub.get(), opened) != 0 || !opened.sameInode(rec.stat)) {
        why = shown(at) + " changed during the removal";
        return -1;
      }
      // Nothing the comparison did not see may be inside.
      std::vector<std::string> names;
      if (int rc = platform::listNames(sub.get(), names)) {
        why = shown(at) + ": " + platform::errorText(rc);
        return rc;
      }
      // Done before anything in this sub-folder is deleted, so a newly arrived file stops the
      // removal while its neighbours are still there.
      for (const auto& n : names)
        if (!recorded(rec, n)) {
          why = shown(platform::joinPath(at, n)) + " appeared during the removal";
          return -1;
        }
      // Carries the top folder's mount id down, as in stillAsChecked.
      CheckedItem below = rec;
      below.stat.mountId = checked.stat.mountId;
      if (int rc = deleteAsChecked(sub.get(), below, at, why)) return rc;
      // Comes after the recursion because a folder can be removed only once it is empty.
      if (int rc = platform::removeFolderAt(dirFd, rec.name)) {
        why = shown(at) + ": " + platform::errorText(rc);
        return rc;
      }
    } else if (int rc = platform::unlinkAt(dirFd, rec.name)) {
      // Someone else may have removed it since the look above; the outcome is the same.
      if (rc == ENOENT) continue;
      why = shown(at) + ": " + platform::errorText(rc);
      return rc;
    }
  }
  return 0;
}

}  // namespace removal
