#pragma once
// The record of past removals that undo works from: one file of JSON lines,
// $XDG_STATE_HOME/Twinsweep/removals.jsonl. A run is a header line, one line
// per copy it changed, and later an "undone" line. Lines are appended with
// O_APPEND in whole records and synced; a torn or unreadable line is skipped
// on reading, and only the file's last kJournalReadLimit bytes are read.
// When the file grows past twice that, it is rewritten from the first run
// that starts in its last part (older runs would not be read anyway).
// Paths are stored percent-encoded, so any bytes survive.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Records.h"
#include "removal/Remover.h"

namespace removal {

// About 150 000 copies; a single run larger than this cannot be read back.
inline constexpr uint64_t kJournalReadLimit = 64u << 20;
// Folders with more items than this are journaled as not undoable.
inline constexpr uint64_t kFolderUndoLimit = 100000;

// What stands at a copy's place after the run.
// SharesStorage: a clone, still its own file with its own bytes, names and
// times, so nothing is to be put back.
enum class NowStands { Trash, Deleted, SymLink, HardLink, Alias, HardLinkedFiles, SharesStorage };

// A summary of a folder tree (names, kinds, sizes, times below it), to tell
// whether it changed since the run.
struct TreeStamp {
  uint64_t hash = 0;
  uint64_t items = 0;
  bool known = false;
};
TreeStamp treeStampOf(const std::string& folder);

struct JournalEntry {
  RemovalMethod method = RemovalMethod::MoveToTrash;
  NowStands now = NowStands::Deleted;
  std::string path;                // the copy's path
  engine::FileIdentity facts;      // the copy as the scan saw it
  std::string kept;                // the kept copy (link target, or the copy compared with)
  engine::FileIdentity keptFacts;  // the kept copy right after the run
  TreeStamp keptTree;              // for a kept folder
  uint32_t keptMode = 0;           // permission bits of the kept copy
  std::string trashEntry;          // …/Trash/files/name
  std::string trashInfo;           // …/Trash/info/name.trashinfo
  std::string linkPath;            // the link or alias file that was made
  std::string linkTarget;          // what a symbolic link names
  engine::FileIdentity linkFacts;  // the link or alias file right after the run

  bool undoable() const { return now != NowStands::Deleted && now != NowStands::SharesStorage; }
};

struct JournalRun {
  std::string id;
  int64_t time = 0;  // seconds since 1970
  RemovalMethod method = RemovalMethod::MoveToTrash;
  std::vector<JournalEntry> entries;
  bool undone = false;
  uint64_t restored = 0, notRestored = 0;  // from the undo, when undone

  size_t undoableCount() const;
};

std::string methodName(RemovalMethod m);  // "trash", "delete", "alias", "symlink", "hardlink", "clone"
std::string methodTitle(RemovalMethod m);  // the review window's choice
std::string nowStandsText(NowStands n);
// Why an entry that is not undoable stays as it is, for listings.
std::string notUndoableText(NowStands n);

class Journal {
 public:
  // The journal in `folder` (which is made when needed).
  explicit Journal(std::string folder, uint64_t readLimit = kJournalReadLimit);
  // $XDG_STATE_HOME/Twinsweep (a relative value is ignored), else ~/.local/state/Twinsweep.
  static std::string defaultFolder();
  static Journal standard() { return Journal(defaultFolder()); }

  const std::string& folder() const { return folder_; }
  std::string path() const;

  // Empty on success, else why the journal was not written.
  std::string append(const JournalRun& run) const;
  std::string markUndone(const std::string& runId, uint64_t restored, uint64_t notRestored) const;

  // Runs oldest first; `error` set when the file exists but cannot be read.
  std::vector<JournalRun> read(std::string* error = nullptr) const;
  // The newest run not yet undone that holds something undoable; null when none.
  static const JournalRun* lastUndoable(const std::vector<JournalRun>& runs);

 private:
  std::string appendLines(const std::string& lines) const;
  void compact(int fd, uint64_t size) const;
  std::string folder_;
  uint64_t readLimit_;
};

// The journal run for what a removal did: the copies it changed, with the
// state the kept copies are in now.
JournalRun journalRunFor(RemovalMethod method, const std::vector<RemovalOutcome>& outcomes);
// Appends it to the standard journal; a failure is logged and returned, never thrown.
std::string recordRemovalRun(RemovalMethod method, const std::vector<RemovalOutcome>& outcomes);

}  // namespace removal
