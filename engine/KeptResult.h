#pragma once
// A scan's result kept in the content cache, used again by a later scan that
// asks the same question (items, settings, build) of a tree the walk finds
// unchanged: same names, same facts, the same totals for the folders whose
// totals were read from the disk. The grouping is then skipped, and only the
// paths and records are made again. Files are trusted as far as the content
// cache trusts them: by their facts.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Records.h"
#include "engine/ScanStages.h"

namespace engine::detail {

// The walk's table in one digest: every node's name, place and facts, in no
// order, so that the walk's threads may have numbered the nodes as they came.
struct TreeStamp {
  uint64_t low = 0, high = 0;
  uint64_t nodes = 0;
  int64_t newestNanos = 0;  // the latest modification or change time in it
  bool operator==(const TreeStamp&) const = default;
};

struct KeptGroup {
  uint32_t count = 0;
  MatchedBy matchedBy = MatchedBy::Content;
  int64_t size = 0;
};

struct KeptResult {
  std::vector<KeptGroup> groups;  // in the order they formed
  std::vector<uint32_t> members;  // table entries, group after group
  std::vector<double> created;    // each member's birth time, NaN when none was read
  // The folders whose totals were read from the disk, each entry with its total.
  std::vector<std::pair<uint32_t, uint64_t>> measured;
  uint64_t cacheLooked = 0;  // files the content cache was asked about
};

// A scan's dealings with kept results, made after its walk.
struct KeptScan {
  std::shared_ptr<platform::ContentCache> cache;
  std::string question;
  TreeStamp stamp;
  // Found and still true of the tree; the grouping is skipped.
  std::optional<KeptResult> found;
  std::vector<Entry> entries;  // the table's entries, when found
  // Whether this scan's result may be kept: nothing it read failed or
  // vanished, and the tree's last change has settled.
  bool keepable = false;
  uint64_t cacheLooked = 0;  // files this scan asked the content cache about
};

TreeStamp stampTree(const CandidateTable::Impl& t);
// The question a scan answers, as a short key; empty when results cannot be
// told apart from another build's.
std::string questionOf(const std::vector<std::string>& items, const PreferenceSnapshot& prefs,
                       const WalkOptions& options);

std::string encodeKept(const TreeStamp& stamp, uint32_t entryCount, const KeptResult& kept);
// Nothing unless bytes hold a sound result for this stamp and entry count.
std::optional<KeptResult> decodeKept(std::string_view bytes, const TreeStamp& stamp, uint32_t entryCount);

// The scan's dealings after its walk: the result kept for the same question
// and tree, checked against the disk's folder totals; null when the cache
// keeps no results for this scan.
std::unique_ptr<KeptScan> findKept(const CandidateTable::Impl& t, const std::vector<std::string>& items,
                                   const PreferenceSnapshot& prefs, const WalkOptions& options,
                                   std::shared_ptr<platform::ContentCache> cache, const std::atomic<bool>& stop);

}  // namespace engine::detail
