/*
 * Lets an earlier scan's result be used again when the question, the tree and the measured folder
 * sizes are all unchanged. findKept drives the lookup: it hashes the question into a cache key,
 * stamps the walked tree, and has the cache compare stamps before the stored bytes are decoded.
 * Decoding needs the entry count, so the entries are collected first; the recorded folder sizes
 * are then measured again on the disk. encodeKept and decodeKept share one byte layout and must
 * change together, as must stampMatches, which reads the stamp at its fixed offset.
 */
#include "engine/KeptResult.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/Parallel.h"
#include "platform/ContentCache.h"
#include "platform/Digest.h"

namespace engine::detail {

namespace {

// What a node adds to the stamp besides its name. Its place is its folder's
// identity: the folder's file where the walk knew it, else (a folder above
// the listed items) its path.
struct NodeFacts {
  uint64_t parentLow, parentHigh;
  uint64_t device, inode, dataSize, sizeOrChildren;
  int64_t modifiedNanos, changedNanos;
  uint32_t listedAt;
  uint16_t flags;
  uint8_t role, keyForm;
  std::array<uint8_t, 16> keyDigest;
};
// The struct is hashed as raw bytes, so padding would let equal facts hash differently. A new
// field must keep it free of gaps.
static_assert(std::has_unique_object_representations_v<NodeFacts>);

// A node without a parent gets {0, 0}. The path is built only for a folder whose facts are not
// known.
std::pair<uint64_t, uint64_t> placeOf(const CandidateTable::Impl& t, uint32_t node) {
  if (node == kNoNode) return {0, 0};
  const Node& n = t.nodes[node];
  if (n.flags & kFactsKnown) return {t.deviceOf(n), n.inode};
  const std::string path = t.pathOf(node);
  return platform::fastHash128(path.data(), path.size(), 1);
}

}  // namespace

// Each node is hashed by itself and the hashes are added, so neither the order of nodes in the
// table nor the split into blocks changes the stamp. The tree's shape still counts, because each
// hash takes in the parent's place.
TreeStamp stampTree(const CandidateTable::Impl& t) {
  constexpr size_t kBlock = size_t(1) << 14;
  const size_t n = t.nodes.size();
  // Rounds up: 40000 nodes make 3 blocks, the last covering 32768 to 39999. No nodes make no
  // blocks, and the stamp keeps its starting values apart from the node count.
  const size_t blocks = (n + kBlock - 1) / kBlock;
  struct Part {
    uint64_t low = 0, high = 0;
    int64_t newest = 0;
  };
  std::vector<Part> parts(blocks);
  parallelFor(blocks, threadsFor(n, kBlock), [&](size_t b) {
    Part part;
    uint32_t lastParent = kNoNode - 1;
    std::pair<uint64_t, uint64_t> parent{0, 0};
    for (size_t i = b * kBlock, end = std::min(n, i + kBlock); i < end; ++i) {
      const Node& node = t.nodes[i];
      // A folder's children lie side by side: its place is looked up once.
      if (node.parent != lastParent) {
        parent = placeOf(t, node.parent);
        lastParent = node.parent;
      }
      // Zeroed for each node, since listedAt and keyDigest are set only for some and their bytes
      // are hashed regardless.
      NodeFacts f{};
      f.parentLow = parent.first;
      f.parentHigh = parent.second;
      f.device = t.deviceOf(node);
      f.inode = node.inode;
      f.dataSize = node.dataSize;
      // A folder's first child is where the walk happened to put it: only the count.
      f.sizeOrChildren = node.flags & kRegular ? node.allocSize() : node.childCount();
      f.modifiedNanos = node.modifiedNanos;
      f.changedNanos = node.changedNanos;
      if (node.role == Role::Listed) {
        const auto it = t.listedIndex.find(static_cast<uint32_t>(i));
        // Shifted by one so that 0 can mean "not in the index": the item at position 0 is stored
        // as 1.
        f.listedAt = it == t.listedIndex.end() ? 0 : it->second + 1;
      }
      f.flags = node.flags;
      f.role = static_cast<uint8_t>(node.role);
      // The walk's own keys: a size key sums what lies on the disk. A key of
      // its own is new every time.
      f.keyForm = static_cast<uint8_t>(node.key.form);
      // A key that is not comparable leaves the digest at zero, so only its form counts.
      if (node.key.comparable()) f.keyDigest = node.key.digest;
      const std::string_view name = t.nameOf(node);
      // The hash of the facts seeds the hash of the name, which ties the two together: swapping
      // the names of two nodes changes the sum.
      const auto h = platform::fastHash128(name.data(), name.size(), platform::fastHash64(&f, sizeof f));
      // Unsigned sums may wrap without harm. Unlike XOR, adding does not let two equal hashes
      // cancel out.
      part.low += h.first;
      part.high += h.second;
      // Times count only where the facts are known. The maximum starts at 0, so times before the
      // epoch do not show in it.
      if (node.flags & kFactsKnown) part.newest = std::max({part.newest, node.modifiedNanos, node.changedNanos});
    }
    parts[b] = part;
  });
  TreeStamp stamp;
  stamp.nodes = n;
  for (const Part& p : parts) {
    stamp.low += p.low;
    stamp.high += p.high;
    stamp.newestNanos = std::max(stamp.newestNanos, p.newest);
  }
  return stamp;
}

namespace {

// Length-prefixed fields, so that no two questions read alike.
class Writer {
 public:
  // Without the length, "ab" then "c" would give the same bytes as "a" then "bc".
  void text(std::string_view s) {
    number(s.size());
    out_.append(s);
  }
  template <typename T>
  void number(T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    out_.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  template <typename T>
  void array(const std::vector<T>& values) {
    number(values.size());
    if (!values.empty()) out_.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
  }
  std::string& out() { return out_; }

 private:
  std::string out_;
};

// Takes values off the front of a view it does not own, so the bytes must outlive it. A failed
// read returns false and leaves the value as it was.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  template <typename T>
  bool number(T& value) {
    if (in_.size() < sizeof value) return false;
    std::memcpy(&value, in_.data(), sizeof value);
    in_.remove_prefix(sizeof value);
    return true;
  }
  template <typename T>
  bool array(std::vector<T>& values, size_t most) {
    uint64_t count = 0;
    // Checked before the resize, so a damaged count cannot ask for a huge allocation. Dividing the
    // bytes left, rather than multiplying the count, avoids overflow.
    if (!number(count) || count > most || count > in_.size() / sizeof(T)) return false;
    values.resize(count);
    if (count) std::memcpy(values.data(), in_.data(), count * sizeof(T));
    in_.remove_prefix(count * sizeof(T));
    return true;
  }
  bool done() const { return in_.empty(); }

 private:
  std::string_view in_;
};

constexpr char kMagic[8] = {'T', 'S', 'k', 'e', 'p', 't', 0, 1};
constexpr uint32_t kByteOrder = 0x01020304;
// The magic, the byte order and the checksum of everything after them.
constexpr size_t kSummed = sizeof kMagic + sizeof kByteOrder + sizeof(uint64_t);

// A cheap look at the stamp alone, which sits right after the 20 byte header (8 + 4 + 8). The
// checksum is not tested here; decodeKept does that.
bool stampMatches(std::string_view bytes, const TreeStamp& stamp) {
  TreeStamp stored;
  if (bytes.size() < kSummed + sizeof stored) return false;
  std::memcpy(&stored, bytes.data() + kSummed, sizeof stored);
  return stored == stamp;
}

}  // namespace

// Returns a 16 byte key, or an empty string when there is no build id, which findKept takes as "do
// not use the cache". The build id is part of the key, so a different build asks a different
// question.
std::string questionOf(const std::vector<std::string>& items, const PreferenceSnapshot& prefs,
                       const WalkOptions& options) {
  const std::string& build = platform::programBuildId();
  if (build.empty()) return {};
  Writer w;
  w.text(build);
  w.number(static_cast<uint8_t>(options.variant));
  w.number(options.countFolderBeforeChildren);
  w.number(options.flatChecksIgnoredFolders);
  w.number(options.keepRootNodes);
  for (const std::string* s : {&prefs.checkSubDir, &prefs.checkHdn, &prefs.checkPKG}) w.text(*s);
  // The slider's position only as the size it stands for: it is stored in
  // single precision, and the first scan would read it in double.
  w.number(prefs.nub);
  for (const auto* list : {&prefs.ignoreFileTypeList, &prefs.ignoreFolderList, &items}) {
    // The count marks where each list ends; otherwise moving the last ignored file type to the
    // front of the folder list would give the same key.
    w.number(list->size());
    for (const std::string& s : *list) w.text(s);
  }
  const auto h = platform::fastHash128(w.out().data(), w.out().size());
  std::string key(16, '\0');
  std::memcpy(key.data(), &h.first, 8);
  std::memcpy(key.data() + 8, &h.second, 8);
  return key;
}

// Groups and measured pairs are written as one array per field, so no struct padding reaches the
// file. The order of writes must match the reads in decodeKept.
std::string encodeKept(const TreeStamp& stamp, uint32_t entryCount, const KeptResult& kept) {
  Writer w;
  w.out().append(kMagic, sizeof kMagic);
  w.number(kByteOrder);
  w.number(uint64_t{0});  // the checksum, below
  w.number(stamp);
  w.number(entryCount);
  w.number(kept.cacheLooked);
  std::vector<uint32_t> counts;
  std::vector<int64_t> sizes;
  std::vector<uint8_t> matched;
  for (const KeptGroup& g : kept.groups) {
    counts.push_back(g.count);
    sizes.push_back(g.size);
    matched.push_back(static_cast<uint8_t>(g.matchedBy));
  }
  w.array(counts);
  w.array(sizes);
  w.array(matched);
  w.array(kept.members);
  w.array(kept.created);
  std::vector<uint32_t> measuredAt;
  std::vector<uint64_t> totals;
  for (const auto& [entry, total] : kept.measured) {
    measuredAt.push_back(entry);
    totals.push_back(total);
  }
  w.array(measuredAt);
  w.array(totals);
  std::string& out = w.out();
  // Summed last, once everything is written, then copied over the zero placeholder at bytes 12 to
  // 19.
  const uint64_t sum = platform::fastHash64(out.data() + kSummed, out.size() - kSummed);
  std::memcpy(out.data() + kSummed - sizeof sum, &sum, sizeof sum);
  // out is a reference, so without the move the whole buffer would be copied.
  return std::move(out);
}

// Returns a result only if every check passes; anything damaged, cut short or made for another
// tree gives nullopt.
std::optional<KeptResult> decodeKept(std::string_view bytes, const TreeStamp& stamp, uint32_t entryCount) {
  if (bytes.size() < kSummed || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
  Reader r(bytes.substr(sizeof kMagic));
  uint32_t order = 0;
  uint64_t sum = 0;
  // These two reads cannot fail, because the size check above guarantees the full header.
  r.number(order);
  r.number(sum);
  if (order != kByteOrder || sum != platform::fastHash64(bytes.data() + kSummed, bytes.size() - kSummed))
    return std::nullopt;
  TreeStamp storedStamp;
  uint32_t storedEntries = 0;
  KeptResult kept;
  if (!r.number(storedStamp) || !r.number(storedEntries) || !r.number(kept.cacheLooked)) return std::nullopt;
  if (!(storedStamp == stamp) || storedEntries != entryCount) return std::nullopt;
  std::vector<uint32_t> counts;
  std::vector<int64_t> sizes;
  std::vector<uint8_t> matched;
  std::vector<uint32_t> measuredAt;
  std::vector<uint64_t> totals;
  const size_t most = entryCount;
  // A group has at least two members, so 7 entries allow at most 3 groups. done() rejects leftover
  // bytes.
  if (!r.array(counts, most / 2) || !r.array(sizes, counts.size()) || !r.array(matched, counts.size()) ||
      !r.array(kept.members, most) || !r.array(kept.created, most) || !r.array(measuredAt, most) ||
      !r.array(totals, most) || !r.done())
    return std::nullopt;
  if (sizes.size() != counts.size() || matched.size() != counts.size() ||
      kept.created.size() != kept.members.size() || totals.size() != measuredAt.size())
    return std::nullopt;
  for (size_t i = 0; i < measuredAt.size(); ++i) kept.measured.emplace_back(measuredAt[i], totals[i]);
  uint64_t members = 0;
  for (size_t g = 0; g < counts.size(); ++g) {
    // The upper bound relies on Size having the highest value in MatchedBy; a larger one added
    // later would be refused here.
    if (counts[g] < 2 || sizes[g] < 0 || matched[g] > static_cast<uint8_t>(MatchedBy::Size)) return std::nullopt;
    members += counts[g];
    kept.groups.push_back({counts[g], static_cast<MatchedBy>(matched[g]), sizes[g]});
  }
  // The group sizes must add up to the member list exactly, so that stepping through it group by
  // group cannot run past its end.
  if (members != kept.members.size()) return std::nullopt;
  for (uint32_t e : kept.members)
    if (e >= entryCount) return std::nullopt;
  for (const auto& [e, total] : kept.measured)
    if (e >= entryCount) return std::nullopt;
  return kept;
}

// Returns null when there is no cache or no question. Otherwise the scan carries its question,
// cache and stamp, with found filled only if the kept result holds.
std::unique_ptr<KeptScan> findKept(const CandidateTable::Impl& t, const std::vector<std::string>& items,
                                   const PreferenceSnapshot& prefs, const WalkOptions& options,
                                   std::shared_ptr<platform::ContentCache> cache, const std::atomic<bool>& stop) {
  if (!cache) return nullptr;
  auto scan = std::make_unique<KeptScan>();
  scan->question = questionOf(items, prefs, options);
  if (scan->question.empty()) return nullptr;
  scan->cache = std::move(cache);
  scan->stamp = stampTree(t);
  // The stamp first, before a copy: after a change the rest is not wanted.
  const std::optional<std::string> bytes = scan->cache->lookupResult(
      scan->question, [&](std::string_view stored) { return stampMatches(stored, scan->stamp); });
  if (!bytes || stop.load()) return scan;
  std::vector<Entry> entries = collectEntries(t);
  std::optional<KeptResult> kept = decodeKept(*bytes, scan->stamp, static_cast<uint32_t>(entries.size()));
  if (!kept) return scan;
  // What the walk does not see below the folders measured on the disk.
  std::atomic<bool> same{true};
  parallelFor(kept->measured.size(), threadsFor(kept->measured.size(), 4), [&](size_t i) {
    if (!same.load(std::memory_order_relaxed) || stop.load(std::memory_order_relaxed)) return;
    const auto [entry, total] = kept->measured[i];
    // The index is in range because decodeKept checked it against the size of this same entries
    // list. One differing total discards the whole result.
    if (allocatedSizeOf(t.pathOf(entries[entry].node)) != total) same.store(false, std::memory_order_relaxed);
  });
  // stop is tested again because a stopped loop skips folders and leaves same true without having
  // measured them.
  if (!same.load() || stop.load()) return scan;
  scan->found = std::move(kept);
  scan->entries = std::move(entries);
  return scan;
}

}  // namespace engine::detail
