/*
 * Reverses the newest undoable run of the removal journal while holding the removal lock.
 * undoLastRun walks the run's entries backwards and hands each to an Undoer, which picks a route
 * by what now stands at the path: a rename out of the Trash, or a fresh copy of the kept item
 * swapped in for the link. Each route checks recorded facts before it changes anything and ends by
 * writing the outcome into its UndoItem. Copies are built under a temporary name beside their
 * destination and moved into place only when complete. One item's failure doesn't stop the rest,
 * and the run is marked undone at the end with both counts.
 */
#include "removal/Undo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/FileFacts.h"
#include "platform/FileOps.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/RemovalLock.h"
#include "removal/Remover.h"
#include "removal/Texts.h"

namespace removal {
namespace {

using platform::errorText;

std::string shown(const std::string& path) { return platform::displayText(path); }

// The context must match the one in the QT_TRANSLATE_NOOP around each text. That macro only marks
// the literal for extraction; the lookup happens here at run time.
template <class... Args>
std::string say(const char* text, const Args&... args) {
  return texts::translated("removal::Undo", text, args...);
}

// Takes away an item the undo made and could not use; the text to add to
// the item's report when it stays.
std::string dropMade(const std::string& path) {
  std::string failed;
  // ENOENT counts as success, since the goal is only that nothing stays at the path. On other
  // errors `failed` names the item that resisted, which may lie deep in the tree; the path passed
  // in stands in when none was named.
  const int rc = platform::removeTree(path, &failed);
  if (rc == 0 || rc == ENOENT) return {};
  if (failed.empty()) failed = path;
  platform::logf("temporary item left at %s: %s", shown(failed).c_str(), errorText(rc).c_str());
  return texts::translated("removal::Remover", kTemporaryLeft, shown(failed), errorText(rc));
}

// An identity that was not recorded matches nothing, so callers that want to accept a missing
// record must test `known` themselves. Device and inode are compared together because inode
// numbers are unique only within one file system.
bool sameInode(const platform::FileFacts& a, const engine::FileIdentity& b) {
  return b.known && a.device == b.device && a.inode == b.inode;
}

// Owns one file descriptor and closes it on scope exit, so the many early returns below leak
// nothing. A negative value means nothing is owned. Copying is forbidden because two owners would
// close the same number twice.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Copies from the current offset of `from` to its end and returns 0 or an errno value. The null
// offsets make copy_file_range advance both files' own offsets, so if it gives up partway the read
// loop carries on at the same spot instead of starting over.
int copyBytes(int from, int to) {
  for (;;) {
    const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
    if (n == 0) return 0;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    // These errors mean the call is not available for this pair of files, so the plain loop takes
    // over. Any other error, such as a full disk, is final.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    break;
  }
  // Plain reads where the kernel cannot copy between these files.
  std::vector<char> buf(1 << 20);
  for (;;) {
    const ssize_t n = ::read(from, buf.data(), buf.size());
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // write may take fewer bytes than offered, so the rest of the buffer is offered again until
    // all n bytes are out.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(to, buf.data() + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      done += w;
    }
  }
}

// Splits nanoseconds into whole seconds and a remainder that must lie in 0 to 999999999. C++
// division rounds toward zero, so times before 1970 need a correction: -1 gives 0 s and -1 ns,
// which becomes -1 s and 999999999 ns.
timespec timeOf(int64_t nanos) {
  timespec t{};
  t.tv_sec = static_cast<time_t>(nanos / 1000000000);
  t.tv_nsec = static_cast<long>(nanos % 1000000000);
  if (t.tv_nsec < 0) {
    t.tv_nsec += 1000000000;
    --t.tv_sec;
  }
  return t;
}

// The bytes of the open file `from` (which must stay `expect`) in a new file
// at `at`, with the given mode and modification time.
// A failure takes the new file away again; when that fails too, `leftError`
// says why.
int writeCopy(int from, const engine::FileIdentity& expect, int dirFd, const std::string& at, mode_t mode, int64_t mtime,
              std::string& why, int& leftError) {
  int made = -1;
  // An EEXIST from here is passed on unchanged, so the caller can try another name; nothing has
  // been made yet. Mode 0600 keeps the bytes private to the owner until the final mode is set.
  if (int rc = platform::createFileAt(dirFd, at, 0600, made)) return rc;
  Fd out(made);
  auto failWith = [&](int rc, std::string text) {
    leftError = platform::unlinkAt(dirFd, at);
    if (leftError == ENOENT) leftError = 0;
    why = std::move(text);
    // EEXIST would make the caller try another name.
    return rc == EEXIST ? EIO : rc;
  };
  // copyBytes works from the file's current offset, so the source is set to its start first.
  if (::lseek(from, 0, SEEK_SET) < 0) return failWith(errno, say(QT_TRANSLATE_NOOP("removal::Undo", "cannot read the kept copy: %1"), errorText(errno)));
  if (int rc = copyBytes(from, out.get())) return failWith(rc, say(QT_TRANSLATE_NOOP("removal::Undo", "cannot copy the kept copy's bytes: %1"), errorText(rc)));
  // The kept copy's owner where this process may give it (root); before the
  // mode, which a change of owner would clear of its set-id bits.
  struct stat source;
  if (::fstat(from, &source) == 0) {
    const int refused = platform::setOwnerOf(out.get(), source.st_uid, source.st_gid);
    (void)refused;
  }
  platform::setModeOf(out.get(), mode);
  // The time is set after the bytes, because writing would move it again. UTIME_OMIT leaves the
  // access time alone.
  platform::setTimesOf(out.get(), {0, UTIME_OMIT}, timeOf(mtime));
  // The bytes must have reached the disk before the caller puts this file in the link's place.
  if (::fsync(out.get()) != 0) return failWith(errno, say(QT_TRANSLATE_NOOP("removal::Undo", "cannot write the copy: %1"), errorText(errno)));
  // Looking at the source again after the copy catches a write that happened during it, which
  // could have mixed old and new bytes. The change time is left out of the comparison.
  auto after = platform::factsOfOpen(from);
  if (!after || !expect.sameItemBesidesChangeTime(*after)) return failWith(ESTALE, say(QT_TRANSLATE_NOOP("removal::Undo", "the kept copy changed while it was copied")));
  return 0;
}

// A copy of a folder tree: folders, regular files and symbolic links.
struct TreeCopy {
  std::string why;
  uint64_t items = 0;

  // Copies the contents of one open folder into another and calls itself for subfolders; 0 or an
  // errno value comes back, with `why` set where a clearer reason exists. Everything is reached
  // relative to the two descriptors, so renaming a parent folder meanwhile cannot redirect the
  // copy. On failure the partial tree stays for makeReplacement to delete.
  int folder(int srcFd, int dstFd) {
    // closedir also closes the descriptor it was given, so it gets a duplicate; srcFd is still
    // needed for the calls below.
    DIR* dir = ::fdopendir(::dup(srcFd));
    if (!dir) return errno;
    std::unique_ptr<DIR, int (*)(DIR*)> closer(dir, &::closedir);
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
      if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.emplace_back(e->d_name);
    }
    for (const auto& name : names) {
      // The count is a member, so it spans all levels of the recursion. Exactly kFolderUndoLimit
      // items still pass; the next one ends the copy.
      if (++items > kFolderUndoLimit) {
        why = say(QT_TRANSLATE_NOOP("removal::Undo", "the folder holds too many items to restore"));
        return EFBIG;
      }
      struct stat st;
      if (::fstatat(srcFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
      if (S_ISREG(st.st_mode)) {
        Fd in(::openat(srcFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (in.get() < 0) return errno;
        auto facts = platform::factsOfOpen(in.get());
        if (!facts) return EIO;
        // What a failure leaves goes with the whole tree.
        int left = 0;
        if (int rc = writeCopy(in.get(), engine::FileIdentity::of(*facts), dstFd, name, st.st_mode & 07777,
                               facts->modifiedNanos, why, left))
          return rc;
      } else if (S_ISLNK(st.st_mode)) {
        std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
        // readlinkat adds no terminator and returns the length, so the string is cut to that
        // length afterwards.
        const ssize_t n = ::readlinkat(srcFd, name.c_str(), target.data(), target.size());
        if (n < 0) return errno;
        target.resize(static_cast<size_t>(n));
        if (int rc = platform::symlinkAt(target, dstFd, name)) return rc;
      } else if (S_ISDIR(st.st_mode)) {
        // The folder is writable by its owner while it is filled. Its final mode and time come
        // after the recursion: a mode like 0555 would keep an ordinary user from adding entries,
        // and each added entry would change the modification time.
        if (int rc = platform::makeFolderAt(dstFd, name, 0700)) return rc;
        Fd sub(::openat(srcFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        Fd made(::openat(dstFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (sub.get() < 0 || made.get() < 0) return errno;
        if (int rc = folder(sub.get(), made.get())) return rc;
        platform::setModeOf(made.get(), st.st_mode & 07777);
        platform::setTimesOf(made.get(), {0, UTIME_OMIT}, st.st_mtim);
      } else {
        why = say(QT_TRANSLATE_NOOP("removal::Undo", "the kept folder holds %1, which is not a file, folder or link"), shown(name));
        return EPERM;
      }
    }
    return 0;
  }
};

// Undoes one journal entry. Every route ends in fail() or restored(), which overwrite the item's
// outcome, so the last call wins. What could not be cleaned up is gathered apart in `left`, where
// those calls can't erase it.
struct Undoer {
  UndoItem& item;
  const JournalEntry& e;
  std::string left;  // what made for the undo could not be taken away again

  void fail(std::string why) {
    item.restored = false;
    item.detail = std::move(why);
  }
  void restored(std::string what) {
    item.restored = true;
    item.detail = std::move(what);
  }

  void fromTrash() {
    if (e.trashEntry.empty()) return fail(say(QT_TRANSLATE_NOOP("removal::Undo", "where it went in the Trash was not recorded")));
    auto inTrash = platform::lstatFacts(e.trashEntry);
    if (!inTrash) return fail(say(QT_TRANSLATE_NOOP("removal::Undo", "it is no longer in the Trash")));
    // Another item may have taken the same name in the Trash since. The check is possible only
    // when the run recorded the item's facts.
    if (e.facts.known && !e.facts.sameItemBesidesChangeTime(*inTrash))
      return fail(say(QT_TRANSLATE_NOOP("removal::Undo", "the item in the Trash under its name is not the one moved there")));
    const std::string parent = platform::stringByDeletingLastPathComponent(e.path);
    auto folder = platform::lstatFacts(parent);
    if (!folder || !folder->isFolderLike())
      return fail(say(QT_TRANSLATE_NOOP("removal::Undo", "its folder %1 is gone; left in the Trash"), shown(parent)));
    // An item that appears at the path is reported as EEXIST by the rename itself, so no separate
    // look beforehand is needed.
    const int rc = platform::renameNoReplace(e.trashEntry, e.path);
    if (rc == EEXIST) return fail(say(QT_TRANSLATE_NOOP("removal::Undo", "another item now stands at its path; left in the Trash")));
    if (rc) return fail(say(QT_TRANSLATE_NOOP("removal::Undo", "cannot move it back: %1; left in the Trash"), errorText(rc)));
    std::string what = say(QT_TRANSLATE_NOOP("removal::Undo", "put back from the Trash"));
    // The Trash record goes only after the item is back, so a failed move keeps both. Trouble here
    // is added to the text but the item still counts as restored.
    if (int rc = e.trashInfo.empty() ? 0 : platform::unlinkAt(AT_FDCWD, e.trashInfo); rc && rc != ENOENT)
      what += say(QT_TRANSLATE_NOOP("removal::Undo", " (its Trash record %1 could not be removed: %2)"), shown(e.trashInfo), errorText(rc));
    restored(what);
  }

  // The kept copy as the run left it; its current facts, or nothing with the reason set.
  std::optional<platform::FileFacts> keptUnchanged() {
    if (e.kept.empty() || !e.keptFacts.known) {
      fail(say(QT_TRANSLATE_NOOP("removal::Undo", "the kept copy was not recorded")));
      return std::nullopt;
    }
    auto now = platform::lstatFacts(e.kept);
    if (!now) {
      fail(say(QT_TRANSLATE_NOOP("removal::Undo", "the kept copy %1 is gone"), shown(e.kept)));
      return std::nullopt;
    }
    // A folder's own facts don't show changes deeper down, so a folder must also match the stamp
    // the run took of its whole tree, in both hash and item count. Without such a stamp the folder
    // is refused.
    bool same = e.keptFacts.sameItemBesidesChangeTime(*now);
    if (same && now->isFolderLike()) {
      if (!e.keptTree.known) {
        fail(say(QT_TRANSLATE_NOOP("removal::Undo", "the kept folder held too many items to restore from")));
        return std::nullopt;
      }
      const TreeStamp stamp = treeStampOf(e.kept);
      same = stamp.known && stamp.hash == e.keptTree.hash && stamp.items == e.keptTree.items;
    }
    if (!same) {
      fail(say(QT_TRANSLATE_NOOP("removal::Undo", "the kept copy %1 changed since the removal"), shown(e.kept)));
      return std::nullopt;
    }
    return now;
  }

  // What stands at `where` is still the link the run made; sets the reason when not.
  bool stillTheLink(const std::string& where, const platform::FileFacts& kept, platform::FileFacts& linkNow) {
    auto now = platform::lstatFacts(where);
    if (!now) {
      fail(say(QT_TRANSLATE_NOOP("removal::Undo", "nothing stands at its path any more")));
      return false;
    }
    linkNow = *now;
    if (e.now == NowStands::SymLink) {
      std::string target(4096, '\0');
      const ssize_t n = ::readlink(where.c_str(), target.data(), target.size());
      target.resize(n < 0 ? 0 : static_cast<size_t>(n));
      // readlink fails on anything that is not a symbolic link, so n < 0 covers a file or folder
      // put there since. A link with the same target but another inode is also refused when the
      // run recorded the link's inode.
      if (n < 0 || target != e.linkTarget || (e.linkFacts.known && !sameInode(*now, e.linkFacts))) {
        fail(say(QT_TRANSLATE_NOOP("removal::Undo", "it is no longer the symbolic link the removal made")));
        return false;
      }
      return true;
    }
    // A hard link: the kept copy's own inode.
    if (now->device != kept.device || now->inode != kept.inode) {
      fail(say(QT_TRANSLATE_NOOP("removal::Undo", "it is no longer a hard link of the kept copy")));
      return false;
    }
    return true;
  }

  // Makes the replacement beside `where` (a file or a folder tree from the
  // kept copy); returns its path, or empty with the reason set.
  std::string makeReplacement(const std::string& where, const std::string& from, const platform::FileFacts& fromFacts,
                              mode_t mode, int64_t mtime) {
    // The copy is made in the destination's own folder, so that the later rename stays within one
    // file system.
    const std::string parent = platform::stringByDeletingLastPathComponent(where);
    Fd dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
      fail(say(QT_TRANSLATE_NOOP("removal::Undo", "cannot open its folder: %1"), errorText(errno)));
      return {};
    }
    const bool folder = fromFacts.isFolderLike();
    Fd in(::open(from.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC));
    if (in.get() < 0) {
      fail(say(QT_TRANSLATE_NOOP("removal::Undo", "cannot open the kept copy: %1"), errorText(errno)));
      return {};
    }
    auto opened = platform::factsOfOpen(in.get());
    // The path was checked earlier and could have been replaced since. Once the opened descriptor
    // shows the same device and inode, the copy reads through it and no longer depends on the
    // path.
    if (!opened || opened->device != fromFacts.device || opened->inode != fromFacts.inode) {
      fail(say(QT_TRANSLATE_NOOP("removal::Undo", "the kept copy changed as it was opened")));
      return {};
    }
    std::string why, made;
    // The callback gets a candidate path and returns 0 or an errno value. EEXIST asks for another
    // name, so it may be returned only when the candidate itself was taken, as from makeFolderAt,
    // and not for a clash inside the copied tree.
    const int rc = platform::createTemporarySibling(
        where,
        [&](const std::string& at) {
          const std::string name = platform::lastPathComponent(at);
          if (!folder) {
            int leftError = 0;
            const int r = writeCopy(in.get(), engine::FileIdentity::of(fromFacts), dir.get(), name, mode, mtime, why, leftError);
            if (leftError) {
              platform::logf("temporary item left at %s: %s", shown(at).c_str(), errorText(leftError).c_str());
              left += texts::translated("removal::Remover", kTemporaryLeft, shown(at), errorText(leftError));
            }
            return r;
          }
          if (int r = platform::makeFolderAt(dir.get(), name, 0700)) return r;
          Fd out(::openat(dir.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
          if (out.get() < 0) return errno;
          TreeCopy copy;
          int r = copy.folder(in.get(), out.get());
          if (!r) {
            platform::setModeOf(out.get(), mode);
            platform::setTimesOf(out.get(), {0, UTIME_OMIT}, timeOf(mtime));
          }
          why = copy.why;
          // A failed copy must not stay behind; EEXIST would try another name.
          if (r) {
            left += dropMade(at);
            if (r == EEXIST) r = EIO;
          }
          return r;
        },
        made);
    if (rc) {
      if (!made.empty()) left += dropMade(made);
      // `why` holds the copy's own, more exact reason; the plain error text is used only when
      // there is none.
      fail(why.empty() ? say(QT_TRANSLATE_NOOP("removal::Undo", "cannot make the copy beside it: %1"), errorText(rc)) : why);
      return {};
    }
    return made;
  }

  // Puts `made` in place of the link checked as `linkNow`, only if the link is
  // still what stands there; on failure `made` is gone.
  bool swapIn(const std::string& made, const std::string& where, const platform::FileFacts& linkNow) {
    // After the exchange, `made` is the path of whatever stood at `where`. That lets the check run
    // on the item actually displaced, and `where` is never without an item in between.
    int rc = platform::renameExchange(made, where);
    if (rc == 0) {
      auto out = platform::lstatFacts(made);
      if (out && out->device == linkNow.device && out->inode == linkNow.inode) {
        left += dropMade(made);
        return true;
      }
      // Something else took the link's place meanwhile: it goes back, and
      // only then is the copy deleted.
      if (platform::renameExchange(made, where) == 0) {
        left += dropMade(made);
        fail(say(QT_TRANSLATE_NOOP("removal::Undo", "it changed during the undo")));
      } else {
        // The second exchange failed, so `made` now names someone else's item. It must not be
        // deleted; the report says where it is instead.
        fail(say(QT_TRANSLATE_NOOP("removal::Undo", "it changed during the undo; what stood there is now at %1"), shown(made)));
      }
      return false;
    }
    if (rc == EINVAL || rc == ENOSYS) {
      // No exchange on this file system: check, then rename (a narrow race only).
      auto again = platform::lstatFacts(where);
      if (!again || again->device != linkNow.device || again->inode != linkNow.inode) {
        left += dropMade(made);
        fail(say(QT_TRANSLATE_NOOP("removal::Undo", "it changed during the undo")));
        return false;
      }
      if ((rc = platform::renameAt(AT_FDCWD, made, AT_FDCWD, where)) == 0) return true;
    }
    // Reached when the exchange failed for another reason or the fallback rename failed. In both
    // cases `made` still holds the copy, so deleting it loses nothing.
    left += dropMade(made);
    fail(say(QT_TRANSLATE_NOOP("removal::Undo", "cannot put the copy in place: %1"), errorText(rc)));
    return false;
  }

  // Gives a path its own copy again in place of a symbolic link, a hard link or an alias. For an
  // alias the original path should be empty, so the copy is renamed there without replacing; for a
  // link it is swapped in by swapIn.
  void fromLink() {
    auto kept = keptUnchanged();
    if (!kept) return;
    // A recorded mode of 0 means there is none, and common defaults apply. Otherwise the file type
    // bits are cut off: 0100640 becomes 0640. The time is the removed item's own where known,
    // since only its bytes have to come from the kept copy.
    const mode_t mode = e.keptMode ? e.keptMode & 07777 : (kept->isFolderLike() ? 0755 : 0644);
    const int64_t mtime = e.facts.known ? e.facts.modifiedNanos : kept->modifiedNanos;
    if (e.now == NowStands::Alias) {
      if (platform::lstatFacts(e.path)) return fail(say(QT_TRANSLATE_NOOP("removal::Undo", "another item now stands at its path")));
      const std::string made = makeReplacement(e.path, e.kept, *kept, mode, mtime);
      if (made.empty()) return;
      if (int rc = platform::renameNoReplace(made, e.path)) {
        left += dropMade(made);
        return fail(rc == EEXIST ? say(QT_TRANSLATE_NOOP("removal::Undo", "another item now stands at its path")) : say(QT_TRANSLATE_NOOP("removal::Undo", "cannot put the copy in place: %1"), errorText(rc)));
      }
      std::string what = say(QT_TRANSLATE_NOOP("removal::Undo", "its own copy again, from %1"), shown(e.kept));
      auto alias = platform::lstatFacts(e.linkPath);
      // The alias is deleted only while it is still the one the run made, and only after the copy
      // stands at its path. If deleting fails, the item still counts as restored.
      if (alias && e.linkFacts.sameItemBesidesChangeTime(*alias)) {
        if (int rc = platform::unlinkAt(AT_FDCWD, e.linkPath); rc && rc != ENOENT)
          platform::logf("alias %s not removed: %s", shown(e.linkPath).c_str(), errorText(rc).c_str());
      } else if (alias) what += say(QT_TRANSLATE_NOOP("removal::Undo", "; the alias %1 changed and was left"), shown(e.linkPath));
      return restored(what);
    }
    platform::FileFacts linkNow;
    if (!stillTheLink(e.path, *kept, linkNow)) return;
    const std::string made = makeReplacement(e.path, e.kept, *kept, mode, mtime);
    if (made.empty()) return;
    if (swapIn(made, e.path, linkNow)) restored(say(QT_TRANSLATE_NOOP("removal::Undo", "its own copy again, from %1"), shown(e.kept)));
  }

  // A folder whose files were hard-linked one by one: each file still linked
  // to the kept folder's file gets its own bytes again.
  void fromLinkedFiles() {
    // Walks the folder without recursion, keeping paths relative to its top in `pending`; the
    // empty string is the top itself. The same relative path is then looked up under both folders.
    auto kept = keptUnchanged();
    if (!kept) return;
    auto mine = platform::lstatFacts(e.path);
    // Only the inode is compared, because replacing files inside a folder changes the folder's own
    // times.
    if (!mine || !mine->isFolderLike() || (e.facts.known && !sameInode(*mine, e.facts)))
      return fail(say(QT_TRANSLATE_NOOP("removal::Undo", "the folder at its path is not the one the removal changed")));
    size_t done = 0, failed = 0;
    std::string firstError;
    uint64_t items = 0;
    std::vector<std::string> pending{""};
    while (!pending.empty()) {
      const std::string rel = pending.back();
      pending.pop_back();
      const std::string folder = rel.empty() ? e.path : platform::joinPath(e.path, rel);
      DIR* dir = ::opendir(folder.c_str());
      if (!dir) {
        // Only the first error's text is kept; later ones are just counted.
        if (!failed++) firstError = shown(folder) + ": " + errorText(errno);
        continue;
      }
      std::vector<std::string> names;
      while (const dirent* d = ::readdir(dir))
        if (std::strcmp(d->d_name, ".") && std::strcmp(d->d_name, "..")) names.emplace_back(d->d_name);
      ::closedir(dir);
      for (const auto& name : names) {
        if (++items > kFolderUndoLimit) return fail(say(QT_TRANSLATE_NOOP("removal::Undo", "the folder holds too many items to restore")));
        const std::string childRel = rel.empty() ? name : platform::joinPath(rel, name);
        const std::string mineFile = platform::joinPath(e.path, childRel), keptFile = platform::joinPath(e.kept, childRel);
        auto a = platform::lstatFacts(mineFile);
        if (!a) continue;
        if (a->isFolderLike()) {
          // Hard links can't cross file systems, so folders on another device hold nothing to
          // restore.
          if (a->device == mine->device) pending.push_back(childRel);
          continue;
        }
        auto b = platform::lstatFacts(keptFile);
        // A file that no longer shares its inode with the kept one already has its own bytes; it
        // is skipped and counts neither as done nor as failed.
        if (a->kind != platform::ItemKind::Regular || !b || a->device != b->device || a->inode != b->inode) continue;
        std::string made = makeReplacement(mineFile, keptFile, *b, b->mode & 07777, b->modifiedNanos);
        if (!made.empty() && swapIn(made, mineFile, *a)) {
          ++done;
        } else if (!failed++) {
          // The detail was just set by the fail() inside makeReplacement or swapIn, so it names
          // this file's reason.
          firstError = shown(mineFile) + ": " + item.detail;
        }
      }
    }
    // One failed file makes the whole item count as not restored, though the files already swapped
    // keep their own bytes.
    if (failed) return fail(say(QT_TRANSLATE_NOOP("removal::Undo", "%1 files could not be restored (%2)"), std::to_string(failed), firstError));
    if (!done) return fail(say(QT_TRANSLATE_NOOP("removal::Undo", "no file in it is a hard link of the kept folder any more")));
    restored(done == 1 ? say(QT_TRANSLATE_NOOP("removal::Undo", "1 file given its own bytes again, from %1"), shown(e.kept))
                        : say(QT_TRANSLATE_NOOP("removal::Undo", "%1 files given their own bytes again, from %2"), std::to_string(done), shown(e.kept)));
  }

  // The leftover texts are added last because fail() and restored() replace the detail.
  void run() {
    undo();
    item.detail += left;
  }

  void undo() {
    switch (e.now) {
      case NowStands::Trash: return fromTrash();
      case NowStands::Deleted: return fail(say(QT_TRANSLATE_NOOP("removal::Undo", "deleted permanently: cannot be undone")));
      case NowStands::SymLink:
      case NowStands::HardLink:
      case NowStands::Alias: return fromLink();
      case NowStands::HardLinkedFiles: return fromLinkedFiles();
      case NowStands::SharesStorage: return fail(nowStandsText(e.now) + ": " + notUndoableText(e.now));
    }
  }
};

}  // namespace

size_t UndoReport::restoredCount() const {
  return static_cast<size_t>(std::count_if(items.begin(), items.end(), [](const auto& i) { return i.restored; }));
}

// Reads the journal without taking the removal lock, so the answer may be out of date by the time
// undoLastRun is called; that function looks again for itself.
bool hasUndoableRun(const Journal& journal) {
  const auto runs = journal.read();
  return Journal::lastUndoable(runs) != nullptr;
}

UndoReport undoLastRun(const Journal& journal) {
  UndoReport report;
  std::string whyNot;
  // The lock is held until this function returns, so it covers reading the journal, changing the
  // files and marking the run.
  auto lock = platform::RemovalLock::tryAcquire(whyNot);
  if (!lock) {
    report.refused = say(QT_TRANSLATE_NOOP("removal::Undo", "Cannot undo now: %1."), whyNot);
    return report;
  }
  std::string error;
  const std::vector<JournalRun> runs = journal.read(&error);
  // Points into `runs`, which therefore has to stay alive and unchanged until the end.
  const JournalRun* run = Journal::lastUndoable(runs);
  if (!run) {
    report.refused = error.empty() ? say(QT_TRANSLATE_NOOP("removal::Undo", "There is no removal to undo."))
                                    : say(QT_TRANSLATE_NOOP("removal::Undo", "Cannot read the removal journal: %1."), error);
    return report;
  }
  report.runId = run->id;
  report.runTime = run->time;
  report.method = run->method;
  // Last changed, first put back: a folder emptied into the Trash item by
  // item comes back in the opposite order.
  for (auto it = run->entries.rbegin(); it != run->entries.rend(); ++it) {
    UndoItem item;
    item.path = it->path;
    item.was = it->now;
    Undoer{item, *it, {}}.run();
    if (!item.restored) platform::logf("not restored %s: %s", shown(item.path).c_str(), item.detail.c_str());
    report.items.push_back(std::move(item));
  }
  // Entries A, B, C are undone as C, B, A; the report lists them in journal order again.
  std::reverse(report.items.begin(), report.items.end());
  const size_t restoredCount = report.restoredCount();
  // The run is marked even when items failed: with 5 items and 3 restored, the journal gets 3 and
  // 2. A failure to write this is reported apart and doesn't change the items' outcomes.
  report.journalError = journal.markUndone(run->id, restoredCount, report.items.size() - restoredCount);
  if (!report.journalError.empty()) platform::logf("removal journal not written: %s", report.journalError.c_str());
  return report;
}

}  // namespace removal
