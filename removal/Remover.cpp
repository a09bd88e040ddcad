#include "removal/Remover.h"

#include <QtGlobal>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "platform/FileFacts.h"
#include "platform/FileOps.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Trash.h"
#include "removal/ContentCheck.h"
#include "removal/Journal.h"

namespace removal {

using engine::duplicateFile;
using engine::duplicates;

const std::vector<std::pair<RemovalMethod, std::string>>& removalChoices() {
  static const std::vector<std::pair<RemovalMethod, std::string>> choices = {
      {RemovalMethod::MoveToTrash, QT_TRANSLATE_NOOP("removal::Remover", "Move to Trash")},
      {RemovalMethod::PermanentDelete, QT_TRANSLATE_NOOP("removal::Remover", "Permanent Delete")},
      {RemovalMethod::Alias, QT_TRANSLATE_NOOP("removal::Remover", "Replace with Alias")},
      {RemovalMethod::SymLink, QT_TRANSLATE_NOOP("removal::Remover", "Replace with Symlink")},
      {RemovalMethod::HardLink, QT_TRANSLATE_NOOP("removal::Remover", "Replace with Hardlink")},
  };
  return choices;
}

namespace {

std::string shown(const std::string& path) { return platform::displayText(path); }

bool isReplace(RemovalMethod m) {
  return m == RemovalMethod::Alias || m == RemovalMethod::SymLink || m == RemovalMethod::HardLink;
}

using Selected = std::unordered_set<const duplicateFile*>;

// The copy the replace methods link to and the deleting methods compare
// with: the group's original when it is not selected, else its oldest
// unselected copy (listAll is oldest first). Null when every copy is selected.
std::shared_ptr<duplicateFile> keptCopyOf(const duplicates& group, const Selected& selected) {
  for (const auto& c : group.listAll)
    if (c->urlFile == group.original && !selected.count(c.get())) return c;
  for (const auto& c : group.listAll)
    if (!selected.count(c.get())) return c;
  return nullptr;
}

// The copy a replace method keeps when every copy of the group is selected.
std::shared_ptr<duplicateFile> originalOf(const duplicates& group) {
  for (const auto& c : group.listAll)
    if (c->urlFile == group.original) return c;
  return group.listAll.empty() ? nullptr : group.listAll.front();
}

// Still the item the scan saw; nothing when not.
std::optional<platform::FileFacts> unchanged(const duplicateFile& copy) {
  auto facts = platform::lstatFacts(copy.urlFile);
  if (!facts || !copy.seen.sameItem(*facts)) return std::nullopt;
  return facts;
}

bool sameInode(const platform::FileFacts& a, const platform::FileFacts& b) {
  return a.device == b.device && a.inode == b.inode;
}

// Puts the new item made at `made` in place of the copy. A file is replaced
// in one rename; a folder is swapped out and then deleted. On failure the
// copy is back where it was and `made` is gone.
int putInPlace(const std::string& copy, const std::string& made, bool folder, std::string& detail) {
  if (!folder) {
    if (::rename(made.c_str(), copy.c_str()) == 0) return 0;
    const int rc = errno;
    ::unlink(made.c_str());
    return rc;
  }
  std::string old = made;
  int rc = platform::renameExchange(made, copy);
  const bool swapped = rc == 0;
  if (rc == EINVAL || rc == ENOSYS) {
    rc = platform::createTemporarySibling(
        copy, [&](const std::string& aside) { return platform::renameNoReplace(copy, aside); }, old);
    if (rc == 0 && ::rename(made.c_str(), copy.c_str()) != 0) {
      rc = errno;
      ::rename(old.c_str(), copy.c_str());
    }
  }
  if (rc) {
    ::unlink(made.c_str());
    return rc;
  }
  std::string failed;
  rc = platform::removeTree(old, &failed);
  if (rc == 0) return 0;
  // What is left of the folder goes back to its place.
  detail = "cannot delete " + shown(failed) + ": " + platform::errorText(rc);
  if (swapped) {
    platform::renameExchange(made, copy);
    ::unlink(made.c_str());
  } else {
    ::unlink(copy.c_str());
    ::rename(old.c_str(), copy.c_str());
  }
  return rc;
}

// A freedesktop link entry: file managers open the kept copy through it.
std::string aliasEntry(const std::string& copy, const std::string& target) {
  std::string name;
  for (char c : shown(platform::lastPathComponent(copy))) {
    switch (c) {
      case '\\': name += "\\\\"; break;
      case '\n': name += "\\n"; break;
      case '\r': name += "\\r"; break;
      case '\t': name += "\\t"; break;
      default: name += c;
    }
  }
  return "[Desktop Entry]\nVersion=1.0\nType=Link\nName=" + name +
         "\nURL=" + platform::fileUrlFromPath(platform::absoluteNormalPath(target)) + "\n";
}

struct Step {
  RemovalMethod method;
  bool dryRun;
  platform::Trash& trashCan;
  const Selected& selected;
  RemovalOutcome& out;
  const duplicateFile& copy;

  void fail(std::string reason) {
    out.removed = false;
    out.reason = std::move(reason);
  }
  void skip(std::string reason) {
    fail(std::move(reason));
    out.skipped = true;
  }
  // Already in the state the method makes (holds no extra space): not a failure.
  void leaveAlone(std::string reason) {
    out.removed = false;
    out.kept = true;
    out.reason = std::move(reason);
  }
  // The log line for a copy that stays, by method and stage.
  void logNotRemoved(const std::string& why) const {
    switch (method) {
      case RemovalMethod::MoveToTrash:
      case RemovalMethod::PermanentDelete:
        platform::logf("file %s not removed", shown(copy.urlFile).c_str());
        break;
      case RemovalMethod::Alias:
      case RemovalMethod::SymLink:
        platform::logf("error removing %s", (shown(copy.urlFile) + ": " + why).c_str());
        break;
      case RemovalMethod::HardLink:
        platform::logLine("error removing");
        break;
    }
  }
  void logLinkFailure(const std::string& why) const {
    platform::logf("erroring for file alising %s with error %s", shown(copy.urlFile).c_str(), why.c_str());
  }

  // Compares the copy with the kept copy before it is destroyed.
  bool contentsHeld(const platform::FileFacts& mine, const duplicateFile& kept, const platform::FileFacts& theirs) {
    if (mine.isFolderLike() != theirs.isFolderLike() || (!mine.isFolderLike() && mine.kind != theirs.kind)) {
      skip("not the same kind of item as the kept copy");
      return false;
    }
    const ContentMatch m = mine.isFolderLike() ? folderHeldBy(copy.urlFile, kept.urlFile)
                                               : compareFiles(copy.urlFile, kept.urlFile);
    if (!m.same) skip(m.reason);
    return m.same;
  }

  void moveToTrash() {
    if (dryRun) return done();
    const platform::TrashResult r = trashCan.moveToTrash(copy.urlFile);
    if (r.ok) {
      out.trashEntry = r.trashedPath;
      return done();
    }
    fail("cannot move to the trash: " + r.error);
    logNotRemoved(r.error);
  }

  void destroy(const duplicates& group, const platform::FileFacts& mine) {
    if (auto kept = keptCopyOf(group, selected)) {
      out.target = kept->urlFile;
      auto theirs = unchanged(*kept);
      if (!theirs) {
        skip(kKeptChangedSinceScan);
        return logNotRemoved(out.reason);
      }
      if (!contentsHeld(mine, *kept, *theirs)) return logNotRemoved(out.reason);
    }
    if (dryRun) return done();
    std::string failed;
    const int rc = mine.isFolderLike() ? platform::removeTree(copy.urlFile, &failed)
                                       : (::unlink(copy.urlFile.c_str()) == 0 ? 0 : errno);
    if (rc == 0) return done();
    if (mine.isFolderLike() && ::access(copy.urlFile.c_str(), F_OK) == 0)
      fail("only partly deleted (" + shown(failed) + ": " + platform::errorText(rc) + ")");
    else
      fail("cannot delete: " + platform::errorText(rc));
    logNotRemoved(out.reason);
  }

  void replace(const duplicateFile& target, const platform::FileFacts& mine) {
    out.target = target.urlFile;
    auto theirs = unchanged(target);
    if (!theirs) {
      skip(kTargetChangedSinceScan);
      return logNotRemoved(out.reason);
    }
    if (method == RemovalMethod::HardLink) {
      if (sameInode(mine, *theirs) && !mine.isFolderLike()) return leaveAlone(kAlreadyHardLinked);
      if (mine.device != theirs->device) {
        fail(kNotSameFileSystem);
        return logLinkFailure(kNotSameFileSystem);
      }
      if (mine.isFolderLike() && !sameInode(mine, *theirs)) return hardLinkFolder(target);
    }
    if (!contentsHeld(mine, target, *theirs)) return logNotRemoved(out.reason);
    if (dryRun) return done();
    const bool folder = mine.isFolderLike();
    if (method == RemovalMethod::Alias) return alias(target, folder);

    // The link is made under a temporary name beside the copy, then put in
    // its place: no moment without the file.
    const std::string targetPath = platform::absoluteNormalPath(target.urlFile);
    std::string made;
    int rc = platform::createTemporarySibling(
        copy.urlFile,
        [&](const std::string& at) {
          const int r = method == RemovalMethod::SymLink ? ::symlink(targetPath.c_str(), at.c_str())
                                                         : ::link(targetPath.c_str(), at.c_str());
          return r == 0 ? 0 : errno;
        },
        made);
    if (rc) {
      const std::string why = rc == EXDEV ? kNotSameFileSystem : platform::errorText(rc);
      fail((method == RemovalMethod::SymLink ? "cannot make the symbolic link: " : "cannot make the hard link: ") +
           why);
      if (rc == EXDEV) out.reason = kNotSameFileSystem;
      return logLinkFailure(why);
    }
    std::string detail;
    rc = putInPlace(copy.urlFile, made, folder, detail);
    if (rc == 0) return done();
    fail("cannot replace the copy: " + (detail.empty() ? platform::errorText(rc) : detail));
    logNotRemoved(out.reason);
  }

  // A folder cannot be hard-linked; its files can. Each file of the copy
  // becomes a hard link of the kept folder's file of equal bytes, one atomic
  // rename at a time, so the copy holds no space of its own afterwards.
  void hardLinkFolder(const duplicateFile& target) {
    const ContentMatch m = folderHeldBy(copy.urlFile, target.urlFile);
    if (!m.same) {
      skip(m.reason);
      return logNotRemoved(out.reason);
    }
    std::vector<std::pair<std::string, std::string>> pending;
    for (const auto& pair : m.filePairs) {
      auto a = platform::lstatFacts(pair.first), b = platform::lstatFacts(pair.second);
      if (!a || !b || !sameInode(*a, *b)) pending.push_back(pair);
    }
    if (pending.empty()) {
      if (m.filePairs.empty()) return skip("the folder holds no file to hard-link");
      return leaveAlone(kAlreadyHardLinked);
    }
    if (dryRun) return done();
    size_t failures = 0;
    std::string firstError;
    for (const auto& [mineFile, keptFile] : pending) {
      std::string made, detail;
      int rc = platform::createTemporarySibling(
          mineFile, [&](const std::string& at) { return ::link(keptFile.c_str(), at.c_str()) == 0 ? 0 : errno; },
          made);
      if (rc == 0) rc = putInPlace(mineFile, made, false, detail);
      if (rc) {
        if (!failures++) firstError = shown(mineFile) + ": " + (rc == EXDEV ? kNotSameFileSystem : platform::errorText(rc));
      }
    }
    if (!failures) return done();
    fail(std::to_string(failures) + " of " + std::to_string(pending.size()) +
         " files could not be hard-linked (" + firstError + ")");
    logLinkFailure(out.reason);
  }

  // The alias is written first; the copy goes only once it is in place.
  void alias(const duplicateFile& target, bool folder) {
    const std::string aliasPath = copy.urlFile + ".Alise";
    const std::string entry = aliasEntry(copy.urlFile, target.urlFile);
    std::string made;
    int rc = platform::createTemporarySibling(
        aliasPath, [&](const std::string& at) { return platform::writeNewFile(at, entry); }, made);
    if (rc == 0) {
      rc = platform::renameNoReplace(made, aliasPath);
      if (rc) ::unlink(made.c_str());
    }
    if (rc) {
      const std::string why = shown(aliasPath) + (rc == EEXIST ? " already exists" : ": " + platform::errorText(rc));
      platform::logf("::: %s", why.c_str());
      return fail("cannot write the alias: " + why);
    }
    std::string detail;
    if (!folder) {
      rc = ::unlink(copy.urlFile.c_str()) == 0 ? 0 : errno;
    } else {
      std::string aside;
      rc = platform::createTemporarySibling(
          copy.urlFile, [&](const std::string& at) { return platform::renameNoReplace(copy.urlFile, at); }, aside);
      if (rc == 0) {
        std::string failed;
        rc = platform::removeTree(aside, &failed);
        if (rc) {
          detail = "cannot delete " + shown(failed) + ": " + platform::errorText(rc);
          ::rename(aside.c_str(), copy.urlFile.c_str());
        }
      }
    }
    if (rc == 0) return done();
    ::unlink(aliasPath.c_str());
    fail("cannot remove the copy: " + (detail.empty() ? platform::errorText(rc) : detail));
    logNotRemoved(out.reason);
  }

  void done() {
    out.removed = true;
    out.reason.clear();
  }
};

}  // namespace

Remover::Remover(engine::ScanState& state, RemovalHost& host) : Remover(state, host, platform::systemTrash()) {}
Remover::Remover(engine::ScanState& state, RemovalHost& host, platform::Trash& trash)
    : state_(state), host_(host), trash_(trash) {}

void Remover::movetotrash() { process(RemovalMethod::MoveToTrash, false); }
void Remover::PermanentDelete() { process(RemovalMethod::PermanentDelete, false); }
void Remover::makeAlias() { process(RemovalMethod::Alias, false); }
void Remover::makeSymLink() { process(RemovalMethod::SymLink, false); }
void Remover::makeHardLink() { process(RemovalMethod::HardLink, false); }

void Remover::run(RemovalMethod method, bool dryRun) {
  perform(method, dryRun);
  if (!dryRun) refreshAndReload();
}

void Remover::perform(RemovalMethod method, bool dryRun) {
  process(method, dryRun);
  journalError_.clear();
  if (!dryRun) journalError_ = recordRemovalRun(method, outcomes_);
}

void Remover::setProgress(std::function<void(const RemovalProgress&)> fn) { progress_ = std::move(fn); }

void Remover::requestCancel() { cancel_.store(true, std::memory_order_relaxed); }

void Remover::process(RemovalMethod method, bool dryRun) {
  outcomes_.clear();
  lastRunDry_ = dryRun;
  const engine::CopyList selection = state_.duplicateSelectedArray;
  Selected selected;
  for (const auto& c : selection) selected.insert(c.get());
  std::unordered_map<const duplicateFile*, std::shared_ptr<duplicates>> groupOf;
  for (const auto& g : state_.duplicateMainArray)
    for (const auto& c : g->listAll) groupOf.emplace(c.get(), g);

  RemovalProgress progress;
  progress.total = selected.size() - selected.count(nullptr);

  Selected handled;
  for (const auto& entry : selection) {
    if (!entry || !handled.insert(entry.get()).second) continue;
    RemovalOutcome out;
    out.path = entry->urlFile;
    out.copy = entry;
    if (cancel_.load(std::memory_order_relaxed)) {
      out.skipped = true;
      out.reason = kCancelled;
      outcomes_.push_back(std::move(out));
      continue;
    }
    if (progress_) {
      progress.currentPath = entry->urlFile;
      progress_(progress);
    }
    Step step{method, dryRun, trash_, selected, out, *entry};
    auto found = groupOf.find(entry.get());
    if (found == groupOf.end()) {
      step.skip("no longer in the results");
    } else {
      const duplicates& group = *found->second;
      std::shared_ptr<duplicateFile> target;
      if (isReplace(method)) {
        target = keptCopyOf(group, selected);
        if (!target) target = originalOf(group);
      }
      if (target.get() == entry.get()) {
        out.kept = true;
        out.reason = kKeptAsTarget;
      } else if (auto mine = unchanged(*entry); !mine) {
        step.skip(kChangedSinceScan);
        step.logNotRemoved(out.reason);
      } else if (method == RemovalMethod::MoveToTrash) {
        step.moveToTrash();
      } else if (method == RemovalMethod::PermanentDelete) {
        step.destroy(group, *mine);
      } else {
        step.replace(*target, *mine);
      }
      if (out.removed && !dryRun) progress.bytesFreed += static_cast<uint64_t>(std::max<int64_t>(group.sizeFile, 0));
    }
    ++progress.done;
    outcomes_.push_back(std::move(out));
  }
  // A cancel holds for the run it came in, and for one about to start.
  cancel_.store(false, std::memory_order_relaxed);
  if (progress_) {
    progress.currentPath.clear();
    progress_(progress);
  }
}

void Remover::refreshAndReload() {
  // Only what really left the disk leaves the lists.
  std::unordered_set<const duplicateFile*> left;
  if (!lastRunDry_)
    for (const auto& o : outcomes_)
      if (o.removed && o.copy) left.insert(o.copy.get());

  auto& main = state_.duplicateMainArray;
  std::unordered_map<const duplicateFile*, duplicates*> groupOf;
  for (const auto& g : main)
    for (const auto& c : g->listAll) groupOf.emplace(c.get(), g.get());

  // Each group that loses a copy moves to the end of the main list, in the
  // order of its last loss; groups left with one copy are dropped.
  std::unordered_map<const duplicates*, size_t> lastTouch;
  std::unordered_set<const duplicates*> dropped;
  auto& counters = state_.counters;
  auto decrease = [](std::atomic<uint64_t>& counter, uint64_t by) {
    const uint64_t now = counter.load(std::memory_order_relaxed);
    counter.store(now > by ? now - by : 0, std::memory_order_relaxed);
  };
  size_t touch = 0;
  for (const auto& entry : engine::CopyList(state_.duplicateSelectedArray)) {
    if (!entry || !left.count(entry.get())) continue;
    auto found = groupOf.find(entry.get());
    if (found == groupOf.end() || dropped.count(found->second)) continue;
    duplicates& group = *found->second;
    auto pos = std::find_if(group.listAll.begin(), group.listAll.end(),
                            [&](const auto& c) { return c.get() == entry.get(); });
    if (pos == group.listAll.end()) continue;
    const uint64_t size = static_cast<uint64_t>(std::max<int64_t>(group.sizeFile, 0));
    if (group.listAll.size() <= 2) {
      decrease(counters.wastedSpaceDuplicates, size * group.listAll.size());
      decrease(counters.totalDuplicateCount, group.listAll.size());
      dropped.insert(&group);
      continue;
    }
    group.listAll.erase(pos);
    group.original = group.listAll.front()->urlFile;
    decrease(counters.wastedSpaceDuplicates, size);
    decrease(counters.totalDuplicateCount, 1);
    lastTouch[&group] = ++touch;
  }

  engine::GroupList untouched, moved;
  for (const auto& g : main) {
    if (dropped.count(g.get())) continue;
    (lastTouch.count(g.get()) ? moved : untouched).push_back(g);
  }
  std::stable_sort(moved.begin(), moved.end(),
                   [&](const auto& a, const auto& b) { return lastTouch[a.get()] < lastTouch[b.get()]; });
  untouched.insert(untouched.end(), moved.begin(), moved.end());
  main = std::move(untouched);

  // The display list shows no group the main list lost until it is rebuilt.
  auto& display = state_.duplicateDisplayArray;
  display.erase(std::remove_if(display.begin(), display.end(),
                               [&](const auto& g) { return dropped.count(g.get()) > 0; }),
                display.end());

  state_.duplicateSelectedArray.clear();
  closewindow();
}

void Remover::closewindow() {
  host_.endSheet();
  if (state_.duplicateMainArray.empty()) {
    state_.duplicateDisplayArray.clear();
    host_.allDuplicatesRemoved();
    return;
  }
  host_.rebuildDisplayList();
  host_.setToolbarState(state_.duplicateSelectedArray.empty() ? 5 : 6);
}

std::vector<RemovalOutcome> Remover::failures() const {
  std::vector<RemovalOutcome> out;
  for (const auto& o : outcomes_)
    if (!o.removed && !o.kept) out.push_back(o);
  return out;
}

size_t Remover::groupsLosingEveryCopy() const {
  Selected selected;
  for (const auto& c : state_.duplicateSelectedArray) selected.insert(c.get());
  size_t count = 0;
  for (const auto& g : state_.duplicateMainArray)
    if (!g->listAll.empty() && std::all_of(g->listAll.begin(), g->listAll.end(),
                                           [&](const auto& c) { return selected.count(c.get()) > 0; }))
      ++count;
  return count;
}

}  // namespace removal
