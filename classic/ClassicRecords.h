#pragma once
// The classic flow's records: the engine's groups and copies, read through the
// dictionary keys the classic screens use ("original", "SameFileList", "url",
// "date", "FileSize", "type"). The entries are the engine's copies, so the
// removal code and the review window work on classic groups unchanged.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Records.h"
#include "platform/FactsSource.h"

namespace classic {

// The five kind names of the type list, in its fixed order after "All".
inline const std::vector<std::string>& kindNames() {
  static const std::vector<std::string> names = {"Folder", "Photo", "Media", "Text", "Other"};
  return names;
}

// Kind name for an engine kind code: archives have no kind of their own here.
std::optional<std::string> kindNameForCode(std::optional<int64_t> code);
// Kind name of the item at a path; nothing for what is neither folder nor
// regular file (a symbolic link, a vanished item).
std::optional<std::string> kindNameFor(const std::string& path, const platform::FactsSource& fs = platform::systemFacts());

using Entry = std::shared_ptr<engine::duplicateFile>;
using Group = std::shared_ptr<engine::duplicates>;

// Dictionary-key accessors.
inline const std::string& url(const engine::duplicateFile& e) { return e.urlFile; }
inline double date(const engine::duplicateFile& e) { return e.dateFile; }
// The size of one copy of the entry's group; 0 for an entry no group built.
inline int64_t FileSize(const engine::duplicateFile& e) { return e.groupSize; }
// The entry's own kind name; nothing when its item had no kind.
inline std::optional<std::string> type(const engine::duplicateFile& e) { return kindNameForCode(engine::kindOf(e)); }
inline const engine::CopyList& SameFileList(const engine::duplicates& g) { return g.listAll; }
// The reference copy's entry; the first entry when "original" names none.
Entry original(const engine::duplicates& g);
// Kind name of the reference copy, "Other" when it has none (the type list
// must stay a list of the five names).
std::string originalType(const engine::duplicates& g);

// One group record: entries dated from their creation date (now when there is
// none), sorted oldest first, the first one the reference copy.
// seen: each path as the scan saw it (same order), for the removal's checks.
Group makeGroupRecord(const std::vector<std::string>& paths, int64_t size,
                      std::span<const engine::FileIdentity> seen = {},
                      const platform::FactsSource& fs = platform::systemFacts());
// The same with the birth times the scan read (same order; empty entries are
// read from fs).
Group makeGroupRecord(std::vector<std::string> paths, int64_t size, std::span<const engine::FileIdentity> seen,
                      std::span<const std::optional<double>> created,
                      const platform::FactsSource& fs = platform::systemFacts());

}  // namespace classic
