#pragma once
// The stages fillCandidateTable runs, in order, on the table's insides:
//
//   walk             listed items and the folders below them → nodes, and the
//                    regular files whose key is their content
//   findKept         the result an earlier scan of the same tree kept, which
//                    skips the next two and the grouping (KeptResult.h)
//   makeContentKeys  the walk's files → content keys (ContentPass.cpp)
//   makeFolderKeys   walked folders → keys of their children's keys
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CandidateTableImpl.h"

namespace engine::detail {

// Raised by the walk on the calling thread when the table could not grow.
struct TableFull : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The nodes of the listed items and of everything below their folders; the
// files left for the content pass, in no order. A stopped walk answers
// nothing.
std::vector<uint32_t> walk(CandidateTable::Impl& table, const std::vector<std::string>& items,
                           const PreferenceSnapshot& prefs, const WalkOptions& options, ScanCounters& counters,
                           const std::atomic<bool>& stop);

void makeContentKeys(CandidateTable::Impl& table, std::vector<uint32_t>&& pending, const PreferenceSnapshot& prefs,
                     const WalkOptions& options, ScanCounters& counters, const std::atomic<bool>& stop);

// Children come after their folder in the table, so one backward sweep
// finishes every child before its folder.
void makeFolderKeys(CandidateTable::Impl& table);

// The table in its order (pathLess), each path once.
struct Entry {
  uint32_t node;
  uint32_t depth;  // number of "/" in the path
  uint32_t end;    // entries in [this + 1, end) lie below this one
};
std::vector<Entry> collectEntries(const CandidateTable::Impl& t);

// A folder's allocated total from the walk's own facts, summed as the disk
// walk does (every file below, each of its names), when the walk made a node
// of everything below it and listed every folder there; else nothing.
std::optional<uint64_t> walkedTotal(const CandidateTable::Impl& t, uint32_t folder);

// The content cache a scan with these settings consults; none when it is off
// or cannot be opened.
std::shared_ptr<platform::ContentCache> contentCacheFor(const PreferenceSnapshot& prefs, const WalkOptions& options);

// A key's word in the grouping's sort: its first eight bytes mixed with the
// rest and the form, so that keys agreeing in their first half (inode keys
// of one device) still spread. Equal words are then checked whole.
inline uint64_t sortWord(const Key& k) {
  uint64_t a, b;
  std::memcpy(&a, k.digest.data(), sizeof a);
  std::memcpy(&b, k.digest.data() + 8, sizeof b);
  return a ^ (b * 0x9E3779B97F4A7C15ull) ^ (uint64_t{static_cast<uint8_t>(k.form)} * 0xC2B2AE3D27D4EB4Full);
}

// The entries [0, n) whose comparable key two or more of them share: members
// holds them key by key, in entry order within each key, and runs each key's
// [from, to) in members.
struct SharedKeys {
  std::vector<uint32_t> members;
  std::vector<std::pair<uint32_t, uint32_t>> runs;
};
SharedKeys sharedKeys(uint32_t n, const std::function<const Key&(uint32_t)>& keyOf);

inline std::string_view extensionOf(std::string_view name) {
  auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

}  // namespace engine::detail
