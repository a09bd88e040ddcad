#pragma once
// The scan core both pipelines run on: the walk that fills a candidate table,
// and the grouping pass over it.
//
// How a pipeline uses it:
//
//   engine::CandidateTable table;
//   engine::WalkOptions walk;               // the variant and its differences
//   walk.variant = engine::WalkOptions::Variant::Deep;
//   walk.countFolderBeforeChildren = true;  // the menu pipeline's tree
//   walk.keepRootNodes = true;              // its root folders, in table.keptRoots()
//   engine::fillCandidateTable(items, *settings.current(), walk, counters, stop, table);
//   engine::GroupingProgress progress;      // total / visited counters of the pass
//   auto groups = engine::groupCandidates(table, prefs.nub, progress, stop);
//   for (auto& g : groups) ... g.paths (table order), g.seen, g.size ...
//
// fillCandidateTable writes counters.totalCount (the examined items, by the
// counting rules of the chosen variant), bytesToHash and bytesHashed, and
// checks stop often; a stopped walk leaves a table that groupCandidates turns
// into no groups. The walk, digests and size sums run on a pool sized to the
// machine; the calling thread waits for them.
//
// Keys never match across forms: a file's content only another file's, a
// folder key only another folder's, a size key only another size key.
// Placeholders, path keys, files without a digest, unreadable folders and
// partial size sums are keys of their own, and a folder holding one of them
// gets a key of its own. Paths that are one file (device and inode) count once
// in a group.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Records.h"
#include "engine/ScanSettings.h"
#include "engine/ScanState.h"

namespace platform {
class ContentCache;
}

namespace engine {

struct WalkOptions {
  enum class Variant {
    Deep,   // listed items, ordinary folders through the folder hashing tree
    Flat,   // listed items only; folders by their allocated total
    Photo,  // regular image and audio-visual files at or above nub, everything below listed folders
  };
  Variant variant = Variant::Deep;
  // The menu pipeline counts a sub-folder before its node starts; the toolbar
  // pipeline after it has finished. Only the progress on the way differs.
  bool countFolderBeforeChildren = false;
  // The flat variant of the toolbar pipeline passes over listed items inside
  // ignored folders (counting them); the menu pipeline's flat variant does not.
  bool flatChecksIgnoredFolders = true;
  // Keep the listed folders whose trees were built (CandidateTable::keptRoots).
  bool keepRootNodes = false;
  // Worker threads; 0 takes the number of cores.
  unsigned threads = 0;
  // The content cache to consult and fill when prefs.useContentCache is on;
  // none: the process's shared one (platform::sharedContentCache).
  std::shared_ptr<platform::ContentCache> cache;
};

// Path → content key for every examined item that may take part in a group,
// held as a tree of names rather than path texts.
class CandidateTable {
 public:
  CandidateTable();
  ~CandidateTable();
  CandidateTable(const CandidateTable&) = delete;
  CandidateTable& operator=(const CandidateTable&) = delete;

  // Number of paths in the table (each path once).
  size_t size() const;
  bool empty() const { return size() == 0; }
  void clear();
  // Waits for what the last fill writes to the content cache, which goes on
  // past the grouping; the next fill and the table's end wait too.
  void finishCacheWrites();
  // The listed folders whose folder trees were built, when kept.
  const std::vector<std::string>& keptRoots() const;
  // Why the last fillCandidateTable gave up (memory or table space ran out)
  // and left the table empty; empty when it did not.
  const std::string& failure() const;
  // Every path with a printable form of its key ("file:", "size:", "folder:"
  // and a digest, or "unique"), in table order; for diagnostics and tests.
  std::vector<std::pair<std::string, std::string>> entries() const;

  struct Impl;
  Impl& impl() { return *impl_; }
  const Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// Fills table from the listed items (absolute, lexically normal paths), in
// their order, by the rules of the variant.
void fillCandidateTable(const std::vector<std::string>& items, const PreferenceSnapshot& prefs,
                        const WalkOptions& options, ScanCounters& counters, const std::atomic<bool>& stop,
                        CandidateTable& table);

// Its lists lie in FoundGroups' arrays, which outlive it.
struct FoundGroup {
  std::span<std::string> paths;  // the members, in table order; a record may move them out
  std::span<const FileIdentity> seen;  // each member as the walk saw it
  std::span<const std::optional<double>> created;  // each member's birth time, when the scan read it
  // fileSizeOf of the first member: a file's allocated size as the walk saw
  // it, a folder's or package's allocated total measured by the pass.
  int64_t size = 0;
  MatchedBy matchedBy = MatchedBy::Content;
};

// The groups of a grouping pass. Their members' paths, facts and birth
// times lie in three arrays, group after group: lists of their own were
// three allocations for every group, made on one thread and freed on
// another.
struct FoundGroups {
  std::vector<FoundGroup> groups;  // each one's lists follow the one before's
  std::vector<std::string> paths;
  std::vector<FileIdentity> seen;
  std::vector<std::optional<double>> created;

  FoundGroups() = default;
  FoundGroups(FoundGroups&&) = default;
  FoundGroups& operator=(FoundGroups&&) = default;
  // A copy's groups would still point into the arrays it was copied from.
  FoundGroups(const FoundGroups&) = delete;
  FoundGroups& operator=(const FoundGroups&) = delete;

  size_t size() const { return groups.size(); }
  bool empty() const { return groups.empty(); }
  FoundGroup& operator[](size_t i) { return groups[i]; }
  const FoundGroup& operator[](size_t i) const { return groups[i]; }
  auto begin() { return groups.begin(); }
  auto end() { return groups.end(); }
  auto begin() const { return groups.begin(); }
  auto end() const { return groups.end(); }
  void clear() { *this = FoundGroups{}; }
};

struct GroupingProgress {
  std::function<void(uint64_t total)> started;    // paths the pass will visit
  std::function<void(uint64_t visited)> visited;  // after each visit
  std::function<void(size_t members, int64_t size)> formed;  // as each group is formed
};

// The grouping pass: visits the table's paths shallowest first (the number of
// "/" in the path; equal depths in name order, folder by folder), turns each
// set of two or more equal keys into a group when the size of its first
// member reaches nub, and takes everything below the members out of the
// table. The table is empty afterwards. Members come in table order; the
// caller sorts them by date. Stopped: no groups.
// The candidate table's order: folder by folder, names in byte order (a "/"
// sorts before every other byte), so a path comes right before what lies
// below it.
bool pathLess(const std::string& a, const std::string& b);

FoundGroups groupCandidates(CandidateTable& table, int64_t nub, const GroupingProgress& progress,
                            const std::atomic<bool>& stop);

// The records of found groups, built in parallel (the dates and kinds the
// scan did not read are read now), in the order of groups.
GroupList makeGroupRecords(FoundGroups&& found, const std::atomic<bool>& stop);

// The allocated size of a file, or the summed allocated size of everything
// below a folder (a partial sum when part of it cannot be read); 0 for an
// item that is gone. Paths of any length.
uint64_t allocatedSizeOf(const std::string& path);

// True when path or a folder above it is listed in ignoreFolderList.
bool liesInIgnoredFolder(const std::string& path, const std::vector<std::string>& ignoreFolderList);

}  // namespace engine
