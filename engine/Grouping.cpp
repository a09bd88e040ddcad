// The grouping pass over the candidate table.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numeric>
#include <tuple>
#include <unordered_set>

#include "engine/CandidateTableImpl.h"
#include "engine/KeptResult.h"
#include "engine/Parallel.h"
#include "engine/ScanCore.h"
#include "engine/ScanStages.h"
#include "platform/ContentCache.h"
#include "platform/HeapRoom.h"

namespace engine {

using detail::Key;
using detail::KeyForm;
using detail::Node;
using detail::Role;
using detail::collectEntries;

bool pathLess(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    if (a[i] == '/') return true;
    if (b[i] == '/') return false;
    return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  }
  return a.size() < b.size();
}

namespace {

using detail::Entry;

bool lies_below(const std::string& folder, const std::string& path) {
  if (folder == "/") return path != "/";
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Where the sweep of the whole table stops and leaves a folder's subtree to
// be swept on the pool: the folders `depth` levels below a listed item.
struct SubtreeCuts {
  uint32_t depth = 2;
  struct Subtree {
    uint32_t node, components;
    uint32_t entriesBefore;  // of the sweep that cut it
  };
  std::vector<Subtree> subtrees;
  // Of each entry of that sweep: the subtrees cut before it was entered and
  // before it was left.
  std::vector<uint32_t> cutBeforeEntry, cutBeforeExit;
};

// Where a sweep puts its entries: a list of its own, a stretch of the final
// list from a given place, or nowhere (a count).
struct ListSink {
  std::vector<Entry>& out;
  uint32_t size() const { return static_cast<uint32_t>(out.size()); }
  void add(const Entry& e) { out.push_back(e); }
  void close(uint32_t at, uint32_t end) { out[at].end = end; }
};
struct PlaceSink {
  Entry* out;  // the stretch
  uint32_t base, count = 0;  // the stretch's first place in the final list
  uint32_t size() const { return count; }
  void add(const Entry& e) { out[count++] = e; }
  void close(uint32_t at, uint32_t end) { out[at].end = base + end; }
};
struct CountSink {
  uint32_t count = 0;
  uint32_t size() const { return count; }
  void add(const Entry&) { ++count; }
  void close(uint32_t, uint32_t) {}
};

// Depth first from start in table order; with cuts, the subtrees deep
// enough are only noted.
template <typename Sink>
void sweepEntries(const CandidateTable::Impl& t, uint32_t start, uint32_t components, Sink& sink,
                  SubtreeCuts* cuts) {
  struct Frame {
    uint32_t node;
    uint32_t components;
    uint32_t below;  // levels below the nearest listed item
    int64_t exitOf;  // >= 0: closes this entry
  };
  std::vector<Frame> stack{{start, components, 0, -1}};
  std::vector<uint32_t> chain;
  while (!stack.empty()) {
    const Frame f = stack.back();
    stack.pop_back();
    if (f.exitOf >= 0) {
      const auto at = static_cast<uint32_t>(f.exitOf);
      sink.close(at, sink.size());
      if (cuts) cuts->cutBeforeExit[at] = static_cast<uint32_t>(cuts->subtrees.size());
      continue;
    }
    const Node& n = t.nodes[f.node];
    if (cuts && f.below >= cuts->depth && n.role == Role::Child && n.childCount() > 0) {
      cuts->subtrees.push_back({f.node, f.components, sink.size()});
      continue;
    }
    if (n.flags & detail::kInTable) {
      stack.push_back({f.node, 0, 0, static_cast<int64_t>(sink.size())});
      sink.add(Entry{f.node, std::max<uint32_t>(1, f.components), 0});
      if (cuts) {
        cuts->cutBeforeEntry.push_back(static_cast<uint32_t>(cuts->subtrees.size()));
        cuts->cutBeforeExit.push_back(0);
      }
    }
    const uint32_t below = n.role == Role::Listed ? 1 : n.role == Role::Child ? f.below + 1 : 0;
    for (uint32_t c = n.firstChild() + n.childCount(); c-- > n.firstChild();)
      stack.push_back({c, f.components + 1, below, -1});
    chain.clear();
    for (auto it = t.chainChildren.lower_bound({f.node, std::string()});
         it != t.chainChildren.end() && it->first.first == f.node; ++it)
      chain.push_back(it->second);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) stack.push_back({*it, f.components + 1, 0, -1});
  }
}

// Table order: the tree in name order, each path before what lies below it.
// The top of the tree is swept on this thread; the subtrees below it are
// counted on the pool, then swept there again into their places.
std::vector<Entry> treeEntries(const CandidateTable::Impl& t) {
  const unsigned threads = detail::threadsFor(t.inTable, 1 << 12);
  std::vector<Entry> top;
  if (threads < 2) {
    detail::reserveTouched(top, t.inTable);
    ListSink all{top};
    sweepEntries(t, t.root(), 0, all, nullptr);
    return top;
  }
  SubtreeCuts cuts;
  // Deeper until there are subtrees enough to share out evenly: the top of
  // the tree is a small part of it.
  for (uint32_t depth = 2;; ++depth) {
    top.clear();
    cuts = SubtreeCuts{depth, {}, {}, {}};
    ListSink topSink{top};
    sweepEntries(t, t.root(), 0, topSink, &cuts);
    if (cuts.subtrees.empty() || cuts.subtrees.size() >= 32 * size_t{threads} || depth == 8) break;
  }
  const size_t parts = cuts.subtrees.size();
  if (parts == 0) return top;
  std::vector<uint32_t> before(parts + 1, 0);  // entries of the subtrees cut before each
  detail::parallelFor(parts, threads, [&](size_t k) {
    CountSink count;
    sweepEntries(t, cuts.subtrees[k].node, cuts.subtrees[k].components, count, nullptr);
    before[k + 1] = count.count;
  });
  std::partial_sum(before.begin(), before.end(), before.begin());
  std::vector<Entry> out;
  detail::reserveTouched(out, top.size() + before.back());
  out.resize(top.size() + before.back());
  for (size_t i = 0; i < top.size(); ++i)
    out[i + before[cuts.cutBeforeEntry[i]]] = {top[i].node, top[i].depth, top[i].end + before[cuts.cutBeforeExit[i]]};
  detail::parallelFor(parts, threads, [&](size_t k) {
    const uint32_t base = cuts.subtrees[k].entriesBefore + before[k];
    PlaceSink place{out.data() + base, base};
    sweepEntries(t, cuts.subtrees[k].node, cuts.subtrees[k].components, place, nullptr);
  });
  return out;
}

// When listed items overlap, one path can have several nodes: order by path
// texts and keep the entry of the item listed last, as a table keyed by path
// would.
std::vector<Entry> overlappingEntries(const CandidateTable::Impl& t) {
  struct Item {
    std::string path;
    uint32_t node;
    uint32_t listed;
  };
  std::vector<Item> items;
  for (uint32_t i = 0; i < t.nodes.size(); ++i) {
    if (!(t.nodes[i].flags & detail::kInTable)) continue;
    uint32_t at = i;
    while (t.nodes[at].role != Role::Listed) at = t.nodes[at].parent;
    items.push_back({t.pathOf(i), i, t.listedIndex.at(at)});
  }
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (pathLess(a.path, b.path)) return true;
    if (pathLess(b.path, a.path)) return false;
    return a.listed < b.listed;
  });
  std::vector<Item> kept;
  for (size_t i = 0; i < items.size(); ++i)
    if (i + 1 == items.size() || items[i + 1].path != items[i].path) kept.push_back(std::move(items[i]));
  std::vector<Entry> out(kept.size());
  std::vector<uint32_t> open;
  for (uint32_t i = 0; i < kept.size(); ++i) {
    while (!open.empty() && !lies_below(kept[open.back()].path, kept[i].path)) {
      out[open.back()].end = i;
      open.pop_back();
    }
    out[i].node = kept[i].node;
    out[i].depth = static_cast<uint32_t>(std::count(kept[i].path.begin(), kept[i].path.end(), '/'));
    open.push_back(i);
  }
  for (uint32_t i : open) out[i].end = static_cast<uint32_t>(kept.size());
  return out;
}

FileIdentity identityOf(const CandidateTable::Impl& t, const Node& n) {
  FileIdentity id;
  if (!(n.flags & detail::kFactsKnown)) return id;
  using platform::ItemKind;
  id.kind = n.flags & detail::kPackage   ? ItemKind::Package
            : n.flags & detail::kFolder  ? ItemKind::Folder
            : n.flags & detail::kRegular ? ItemKind::Regular
                                         : ItemKind::Other;
  id.device = static_cast<dev_t>(t.deviceOf(n));
  id.inode = static_cast<ino_t>(n.inode);
  id.dataSize = n.dataSize;
  id.modifiedNanos = n.modifiedNanos;
  id.changedNanos = n.changedNanos;
  id.known = true;
  return id;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> CandidateTable::entries() const {
  std::vector<std::pair<std::string, std::string>> out;
  for (const Entry& e : collectEntries(*impl_))
    out.emplace_back(impl_->pathOf(e.node), keyText(impl_->nodes[e.node].key));
  return out;
}

namespace detail {

std::vector<Entry> collectEntries(const CandidateTable::Impl& t) {
  return t.overlapping ? overlappingEntries(t) : treeEntries(t);
}

std::optional<uint64_t> walkedTotal(const CandidateTable::Impl& t, uint32_t folder) {
  uint64_t total = 0;
  std::vector<uint32_t> open{folder};
  while (!open.empty()) {
    const Node& n = t.nodes[open.back()];
    open.pop_back();
    if (!(n.flags & kWalked) || (n.flags & (kListingFailed | kLeftOut))) return std::nullopt;
    for (uint32_t c = n.firstChild(), end = c + n.childCount(); c < end; ++c) {
      const Node& child = t.nodes[c];
      if (child.flags & kRegular) total += child.allocSize();
      else if (child.flags & kFolder) open.push_back(c);
      else return std::nullopt;
    }
  }
  return total;
}

SharedKeys sharedKeys(uint32_t n, const std::function<const Key&(uint32_t)>& keyOf) {
  // Sorted by a word of the key and checked against the whole key after:
  // 12 bytes an entry instead of 24, at the grouping's peak.
  struct Keyed {
    uint32_t hi, lo, e;
  };
  // Made in blocks on the pool: each block counts its comparable keys, then
  // writes them at its place.
  constexpr uint32_t kBlock = 1u << 14;
  const size_t blocks = (size_t{n} + kBlock - 1) / kBlock;
  std::vector<size_t> at(blocks + 1, 0);
  detail::parallelFor(blocks, 0, [&](size_t b) {
    size_t count = 0;
    for (uint32_t e = static_cast<uint32_t>(b * kBlock), end = std::min<uint32_t>(n, e + kBlock); e < end; ++e)
      count += keyOf(e).comparable();
    at[b + 1] = count;
  });
  for (size_t b = 0; b < blocks; ++b) at[b + 1] += at[b];
  std::vector<Keyed> keyed = detail::touchedVector<Keyed>(at[blocks]);
  detail::parallelFor(blocks, 0, [&](size_t b) {
    size_t to = at[b];
    for (uint32_t e = static_cast<uint32_t>(b * kBlock), end = std::min<uint32_t>(n, e + kBlock); e < end; ++e) {
      const Key& k = keyOf(e);
      if (!k.comparable()) continue;
      const uint64_t h = sortWord(k);
      keyed[to++] = {static_cast<uint32_t>(h >> 32), static_cast<uint32_t>(h), e};
    }
  });
  detail::parallelSort(keyed.begin(), keyed.end(), 0, [](const Keyed& a, const Keyed& b) {
    return std::tie(a.hi, a.lo, a.e) < std::tie(b.hi, b.lo, b.e);
  });
  auto sameHash = [](const Keyed& a, const Keyed& b) { return a.hi == b.hi && a.lo == b.lo; };
  // Where a key begins in keyed: first where its word does, then each run
  // of one word checked on the pool against the whole keys (a random read
  // of the table for every entry), by the block it begins in.
  const size_t m = keyed.size();
  const size_t keyBlocks = (m + kBlock - 1) / kBlock;
  std::vector<uint8_t> newKey(m);
  detail::parallelForBlocks(m, kBlock, 0, [&](size_t i) { newKey[i] = i == 0 || !sameHash(keyed[i - 1], keyed[i]); });
  std::vector<std::vector<size_t>> splits(keyBlocks);
  detail::parallelFor(keyBlocks, 0, [&](size_t b) {
    for (size_t i = b * kBlock, last = std::min(m, i + kBlock); i < last; ++i) {
      if (!newKey[i]) continue;
      size_t j = i + 1;
      while (j < m && !newKey[j]) ++j;
      if (j - i < 2) continue;
      const auto from = keyed.begin() + static_cast<std::ptrdiff_t>(i), to = keyed.begin() + static_cast<std::ptrdiff_t>(j);
      const Key& k = keyOf(from->e);
      if (std::all_of(from + 1, to, [&](const Keyed& x) { return keyOf(x.e) == k; })) continue;
      // Different keys with the same word: split by the whole key, table
      // order kept within each.
      std::stable_sort(from, to, [&](const Keyed& x, const Keyed& y) { return keyOf(x.e) < keyOf(y.e); });
      for (size_t x = i + 1; x < j; ++x)
        if (!(keyOf(keyed[x].e) == keyOf(keyed[x - 1].e))) splits[b].push_back(x);
    }
  });
  for (const auto& block : splits)
    for (size_t x : block) newKey[x] = 1;
  splits = {};
  auto keyEnd = [&](size_t i) {
    size_t j = i + 1;
    while (j < m && !newKey[j]) ++j;
    return j;
  };
  // Only keys that two or more paths share are kept: each block counts the
  // members and runs of the keys that begin in it, then writes them at its
  // place.
  struct Counts {
    size_t members = 0, runs = 0;
  };
  std::vector<Counts> before(keyBlocks + 1);
  auto eachShared = [&](size_t b, auto&& body) {
    for (size_t i = b * kBlock, last = std::min(m, i + kBlock); i < last; ++i) {
      if (!newKey[i]) continue;
      const size_t j = keyEnd(i);
      if (j - i > 1) body(i, j);
    }
  };
  detail::parallelFor(keyBlocks, 0, [&](size_t b) {
    Counts c;  // counted apart: four blocks' counts share a cache line
    eachShared(b, [&](size_t i, size_t j) {
      c.members += j - i;
      ++c.runs;
    });
    before[b + 1] = c;
  });
  for (size_t b = 0; b < keyBlocks; ++b) {
    before[b + 1].members += before[b].members;
    before[b + 1].runs += before[b].runs;
  }
  SharedKeys out;
  out.members.resize(before[keyBlocks].members);
  out.runs.resize(before[keyBlocks].runs);
  detail::parallelFor(keyBlocks, 0, [&](size_t b) {
    size_t member = before[b].members, run = before[b].runs;
    eachShared(b, [&](size_t i, size_t j) {
      const auto first = static_cast<uint32_t>(member);
      for (size_t x = i; x < j; ++x) out.members[member++] = keyed[x].e;
      out.runs[run++] = {first, static_cast<uint32_t>(member)};
    });
  });
  return out;
}

}  // namespace detail

namespace {

struct Formed {
  uint32_t first, count;  // in the member node list
  int64_t size;
};

constexpr int64_t kNotMeasured = -1;

// What the visits ask of a member's node, sixteen bytes a member: the
// grouping's peak is near.
struct MemberFile {
  static constexpr int kSizeBits = 46;  // 64 TiB; a larger file is measured again
  uint64_t inode;
  uint64_t facts;  // device index << 48 | known << 47 | measured << 46 | allocated size

  uint16_t device() const { return static_cast<uint16_t>(facts >> 48); }  // one index, one device
  bool known() const { return (facts >> 47) & 1; }
  int64_t size() const {  // a regular file's as the walk saw it, else kNotMeasured
    return (facts >> kSizeBits) & 1 ? static_cast<int64_t>(facts & ((uint64_t{1} << kSizeBits) - 1)) : kNotMeasured;
  }
};
static_assert(sizeof(MemberFile) == 16);

// The pass itself; its working arrays are gone when it returns. False when stopped.
// keep, when given, gets each member's entry and the totals read from the disk.
bool formGroups(const CandidateTable::Impl& t, int64_t nub, const GroupingProgress& progress,
                const std::atomic<bool>& stop, std::vector<uint32_t>& memberNodes, std::vector<Formed>& formed,
                detail::KeptResult* keep, uint32_t& entryCount) {
  const std::vector<Entry> entries = collectEntries(t);
  const uint32_t n = static_cast<uint32_t>(entries.size());
  entryCount = n;
  if (progress.started) progress.started(n);
  auto keyOf = [&](uint32_t e) -> const Key& { return t.nodes[entries[e].node].key; };

  // Key → its paths in table order, as runs of one array.
  constexpr uint32_t kNoRun = 0xffffffffu;
  detail::SharedKeys shared = detail::sharedKeys(n, keyOf);
  const std::vector<uint32_t>& byKey = shared.members;
  const auto& runs = shared.runs;
  std::vector<uint32_t> runOf = detail::touchedVector(n, kNoRun);
  detail::parallelForBlocks(runs.size(), 4096, detail::threadsFor(byKey.size(), 4096), [&](size_t r) {
    for (uint32_t k = runs[r].first; k < runs[r].second; ++k) runOf[byKey[k]] = static_cast<uint32_t>(r);
  });
  // What the visits ask of each member's node, read once on the pool and laid
  // out in key order: the visits then read a run's members side by side
  // instead of the table at random.
  std::vector<MemberFile> memberFiles = detail::touchedVector<MemberFile>(byKey.size());
  detail::parallelForBlocks(byKey.size(), 4096, detail::threadsFor(byKey.size(), 4096), [&](size_t k) {
    const Node& node = t.nodes[entries[byKey[k]].node];
    const bool known = (node.flags & detail::kFactsKnown) != 0;
    const uint64_t size = node.allocSize();
    const bool measured = known && (node.flags & detail::kRegular) && size < (uint64_t{1} << MemberFile::kSizeBits);
    memberFiles[k] = {node.inode, uint64_t{node.device} << 48 | uint64_t{known} << 47 |
                                      (measured ? uint64_t{1} << MemberFile::kSizeBits | size : 0)};
  });

  // Shallowest first; equal depths in table order. Only paths whose key is
  // shared are visited: the others leave the table unvisited (below), and
  // count as visited when their depth is done.
  std::vector<uint32_t> visit(byKey.size());
  std::vector<uint32_t> unsharedAt;  // by depth
  std::vector<uint32_t> depthEnd;    // in visit, by depth
  {
    // A counting sort by depth keeps table order within each depth: each
    // block of entries counts its depths, then writes its entries at its
    // place in each.
    constexpr size_t kEntries = size_t(1) << 16;
    const size_t blocks = (size_t{n} + kEntries - 1) / kEntries;
    const unsigned threads = detail::threadsFor(n, kEntries);
    std::vector<uint32_t> deepestIn(blocks, 0);
    detail::parallelFor(blocks, threads, [&](size_t b) {
      uint32_t deepest = 0;
      for (size_t e = b * kEntries, end = std::min<size_t>(n, e + kEntries); e < end; ++e)
        deepest = std::max(deepest, entries[e].depth);
      deepestIn[b] = deepest;
    });
    const uint32_t depths = (blocks ? *std::max_element(deepestIn.begin(), deepestIn.end()) : 0) + 1;
    // Per block and depth: shared entries, then unshared ones.
    std::vector<uint32_t> shared(blocks * depths), unshared(blocks * depths);
    detail::parallelFor(blocks, threads, [&](size_t b) {
      std::vector<uint32_t> mine(depths), alone(depths);  // apart from the other blocks' lines
      for (size_t e = b * kEntries, end = std::min<size_t>(n, e + kEntries); e < end; ++e)
        ++(runOf[e] == kNoRun ? alone : mine)[entries[e].depth];
      std::copy(mine.begin(), mine.end(), shared.begin() + static_cast<std::ptrdiff_t>(b * depths));
      std::copy(alone.begin(), alone.end(), unshared.begin() + static_cast<std::ptrdiff_t>(b * depths));
    });
    // Where each block's entries of each depth begin: depth by depth, block by block.
    std::vector<uint32_t> at(blocks * depths);
    unsharedAt.assign(depths, 0);
    depthEnd.assign(depths, 0);
    uint32_t placed = 0;
    for (uint32_t d = 0; d < depths; ++d) {
      for (size_t b = 0; b < blocks; ++b) {
        at[b * depths + d] = placed;
        placed += shared[b * depths + d];
        unsharedAt[d] += unshared[b * depths + d];
      }
      depthEnd[d] = placed;
    }
    detail::parallelFor(blocks, threads, [&](size_t b) {
      std::vector<uint32_t> to(at.begin() + static_cast<std::ptrdiff_t>(b * depths),
                               at.begin() + static_cast<std::ptrdiff_t>((b + 1) * depths));
      for (size_t e = b * kEntries, end = std::min<size_t>(n, e + kEntries); e < end; ++e)
        if (runOf[e] != kNoRun) visit[to[entries[e].depth]++] = static_cast<uint32_t>(e);
    });
  }

  // Removal from the table; next[] skips runs of removed entries.
  // An entry is gone when it no longer leads to itself.
  std::vector<uint32_t> next = detail::touchedVector<uint32_t>(n + 1);
  std::iota(next.begin(), next.end(), 0u);
  auto gone = [&](uint32_t i) { return next[i] != i; };
  auto alive = [&](uint32_t i) {
    uint32_t r = i;
    while (next[r] != r) r = next[r];
    while (next[i] != r) {
      const uint32_t up = next[i];
      next[i] = r;
      i = up;
    }
    return r;
  };
  auto remove = [&](uint32_t i) { next[i] = i + 1; };

  // A run of leaves (files, mostly) removes nothing but its own members: what
  // it keeps depends only on which of them a folder's group took before its
  // turn. The visits go in order for the other runs and only note each run of
  // leaves' turn; what those keep is worked out after, on the pool, from when
  // each of their members left. Leaf runs are 1, and 2 once their turn came.
  std::vector<uint8_t> leafRun(runs.size());
  detail::parallelForBlocks(runs.size(), 4096, detail::threadsFor(runs.size(), 4096), [&](size_t r) {
    bool leaves = true;
    for (uint32_t k = runs[r].first; k < runs[r].second && leaves; ++k) leaves = entries[byKey[k]].end == byKey[k] + 1;
    leafRun[r] = leaves;
  });
  std::vector<std::pair<uint32_t, uint32_t>> leftAt;  // a leaf run's member, the visit its folder's group took it at
  auto removeBelow = [&](uint32_t i, uint32_t at) {
    for (uint32_t k = alive(i + 1); k < entries[i].end; k = alive(k)) {
      if (runOf[k] != kNoRun && leafRun[runOf[k]]) leftAt.emplace_back(k, at);
      remove(k);
    }
  };

  // A regular file measures as the walk saw it; a folder's total needs
  // everything below it, also what the walk does not keep: those are read
  // from the disk after the visits, on a pool (the size decides only whether
  // a group is kept, never what the visits remove).
  // Each run's turn, in the visits' order; the copies a group keeps are
  // marked in chosen, by their place in byKey.
  struct Turn {
    uint32_t at;           // in visit
    uint32_t run;          // in runs
    uint32_t count = 0;    // copies kept, none when the group is not
    uint32_t measure = 0;  // the member measured, by its place in byKey
    uint32_t first = 0;    // its copies' first in memberNodes
  };
  std::vector<Turn> turns;
  std::vector<uint8_t> chosen(byKey.size());
  auto keeps = [&](uint32_t measured) {
    const int64_t size = memberFiles[measured].size();
    return size == kNotMeasured || nub <= size;
  };
  // One file under several names is one copy: the members (places in byKey)
  // whose file comes first.
  class Distinct {
   public:
    const std::vector<uint32_t>& of(const std::vector<uint32_t>& members, const std::vector<MemberFile>& files) {
      distinct_.clear();
      seen_.clear();
      for (uint32_t k : members) {
        const MemberFile& f = files[k];
        const std::pair<uint64_t, uint64_t> file{f.device(), f.inode};
        if (!f.known()) {
          distinct_.push_back(k);
        } else if (members.size() > 32 ? many_.insert(file).second
                                        : std::find(seen_.begin(), seen_.end(), file) == seen_.end()) {
          seen_.push_back(file);
          distinct_.push_back(k);
        }
      }
      // Clearing costs the set's whole table: only after it was used.
      if (members.size() > 32) many_.clear();
      return distinct_;
    }

   private:
    struct FileHash {
      size_t operator()(const std::pair<uint64_t, uint64_t>& f) const {
        return std::hash<uint64_t>()(f.first * 0x9E3779B97F4A7C15ull ^ f.second);
      }
    };
    std::vector<uint32_t> distinct_;
    std::vector<std::pair<uint64_t, uint64_t>> seen_;
    std::unordered_set<std::pair<uint64_t, uint64_t>, FileHash> many_;
  };
  // A path whose key no other path has leaves the table at its visit, and
  // nothing before then looks for it: it can leave now, in one sweep.
  detail::parallelForBlocks(n, size_t(1) << 16, detail::threadsFor(n, size_t(1) << 16), [&](size_t e) {
    if (runOf[e] == kNoRun) remove(static_cast<uint32_t>(e));
  });
  {
    Distinct distinct;
    std::vector<uint32_t> members;
    uint64_t visited = 0;
    uint32_t depth = 0;
    for (uint32_t at = 0; at < visit.size(); ++at) {
      for (; at == depthEnd[depth]; ++depth) visited += unsharedAt[depth];
      const uint32_t e = visit[at];
      if ((at & 1023) == 0 && stop.load(std::memory_order_relaxed)) return false;
      const uint32_t r = runOf[e];
      if (gone(e)) {
        // Taken with a folder's group or by its own run's visit.
      } else if (leafRun[r]) {
        if (leafRun[r] == 1) turns.push_back({at, r});
        leafRun[r] = 2;
      } else {
        // The run's members still in the table, by their place in byKey.
        members.clear();
        for (uint32_t k = runs[r].first; k < runs[r].second; ++k)
          if (!gone(byKey[k])) members.push_back(k);
        const auto& copies = distinct.of(members, memberFiles);
        if (copies.size() >= 2)
          for (uint32_t k : members) removeBelow(byKey[k], at);
        for (uint32_t k : members) remove(byKey[k]);
        if (copies.size() >= 2 && keeps(members[0])) {
          turns.push_back({at, r, static_cast<uint32_t>(copies.size()), members[0]});
          for (uint32_t k : copies) chosen[k] = 1;
        }
      }
      ++visited;
      if (progress.visited) progress.visited(visited);
    }
    for (; depth < unsharedAt.size(); ++depth) visited += unsharedAt[depth];
    if (progress.visited) progress.visited(visited);
  }
  // The visits' own arrays go before the groups are laid out: the grouping's
  // peak is near.
  std::vector<uint32_t>().swap(visit);
  std::vector<uint32_t>().swap(runOf);
  std::vector<uint8_t>().swap(leafRun);

  // Each run of leaves at its turn: its members that no folder's group had
  // taken yet. A member gone now left with a folder's group, at leftAt.
  detail::parallelSort(leftAt.begin(), leftAt.end(), 0, std::less<>());
  auto leftBefore = [&](uint32_t entry, uint32_t at) {
    if (!gone(entry)) return false;
    const auto it = std::lower_bound(leftAt.begin(), leftAt.end(), std::pair{entry, 0u});
    return it == leftAt.end() || it->first != entry || it->second < at;
  };
  constexpr size_t kTurns = 1024;
  detail::parallelFor((turns.size() + kTurns - 1) / kTurns, detail::threadsFor(turns.size(), kTurns), [&](size_t b) {
    Distinct distinct;
    std::vector<uint32_t> members;
    for (size_t t = b * kTurns; t < std::min(turns.size(), (b + 1) * kTurns); ++t) {
      Turn& turn = turns[t];
      if (turn.count) continue;  // a folder's group, made in the visits
      members.clear();
      for (uint32_t k = runs[turn.run].first; k < runs[turn.run].second; ++k)
        if (!leftBefore(byKey[k], turn.at)) members.push_back(k);
      const auto& copies = distinct.of(members, memberFiles);
      if (copies.size() < 2 || !keeps(members[0])) continue;
      turn.count = static_cast<uint32_t>(copies.size());
      turn.measure = members[0];
      for (uint32_t k : copies) chosen[k] = 1;
    }
  });

  // The groups in the order of their turns; their copies written after.
  std::vector<std::pair<uint32_t, uint32_t>> unmeasured;  // group in `formed`, entry to measure
  {
    size_t groups = 0, copies = 0;
    for (const Turn& turn : turns) {
      groups += turn.count != 0;
      copies += turn.count;
    }
    formed.reserve(groups);
    memberNodes.resize(copies);
    if (keep) keep->members.resize(copies);
  }
  for (Turn& turn : turns) {
    if (turn.count == 0) continue;
    const int64_t size = memberFiles[turn.measure].size();
    if (size == kNotMeasured) unmeasured.emplace_back(static_cast<uint32_t>(formed.size()), byKey[turn.measure]);
    turn.first = formed.empty() ? 0 : formed.back().first + formed.back().count;
    formed.push_back({turn.first, turn.count, size});
  }
  detail::parallelForBlocks(turns.size(), kTurns, detail::threadsFor(turns.size(), kTurns), [&](size_t t) {
    const Turn& turn = turns[t];
    uint32_t to = turn.first;
    for (uint32_t k = runs[turn.run].first; k < runs[turn.run].second && turn.count; ++k) {
      if (!chosen[k]) continue;
      memberNodes[to] = entries[byKey[k]].node;
      if (keep) keep->members[to] = byKey[k];
      ++to;
    }
  });

  // A folder's total from the walk where it kept everything below it, else
  // from the disk; a walk on the disk is slow: a thread for every few.
  std::vector<uint8_t> fromDisk(unmeasured.size());
  detail::parallelFor(unmeasured.size(), detail::threadsFor(unmeasured.size(), 4), [&](size_t i) {
    if (stop.load(std::memory_order_relaxed)) return;
    const auto [group, entry] = unmeasured[i];
    const uint32_t node = entries[entry].node;
    const std::optional<uint64_t> walked = detail::walkedTotal(t, node);
    fromDisk[i] = !walked;
    formed[group].size = static_cast<int64_t>(walked ? *walked : allocatedSizeOf(t.pathOf(node)));
  });
  if (stop.load()) return false;
  if (keep)
    for (size_t i = 0; i < unmeasured.size(); ++i)
      if (fromDisk[i]) keep->measured.emplace_back(unmeasured[i].second, formed[unmeasured[i].first].size);
  // Keep the groups large enough, in the order they formed.
  size_t kept = 0, keptNodes = 0;
  for (const Formed& f : formed) {
    if (f.size < nub) continue;
    if (f.first != keptNodes) {
      std::copy_n(memberNodes.begin() + f.first, f.count, memberNodes.begin() + static_cast<std::ptrdiff_t>(keptNodes));
      if (keep)
        std::copy_n(keep->members.begin() + f.first, f.count,
                    keep->members.begin() + static_cast<std::ptrdiff_t>(keptNodes));
    }
    formed[kept++] = {static_cast<uint32_t>(keptNodes), f.count, f.size};
    keptNodes += f.count;
    if (progress.formed) progress.formed(f.count, f.size);
  }
  formed.resize(kept);
  memberNodes.resize(keptNodes);
  if (keep) keep->members.resize(keptNodes);
  return true;
}

// The groups of a result kept from an earlier scan of the same tree; the
// table's entries go once their members are found.
void keptGroups(detail::KeptScan& kept, const GroupingProgress& progress,
                std::vector<uint32_t>& memberNodes, std::vector<Formed>& formed) {
  const detail::KeptResult& k = *kept.found;
  memberNodes.resize(k.members.size());
  detail::parallelForBlocks(k.members.size(), 1 << 14, detail::threadsFor(k.members.size(), 1 << 14),
                            [&](size_t i) { memberNodes[i] = kept.entries[k.members[i]].node; });
  const size_t entries = kept.entries.size();
  std::vector<detail::Entry>().swap(kept.entries);
  if (progress.started) progress.started(entries);
  if (progress.visited) progress.visited(entries);
  uint32_t first = 0;
  for (const detail::KeptGroup& g : k.groups) {
    formed.push_back({first, g.count, g.size});
    first += g.count;
    if (progress.formed) progress.formed(g.count, g.size);
  }
}

// This scan's result, encoded and written to the cache on a thread of its own.
void keepResult(CandidateTable::Impl& t, detail::KeptResult&& keep, uint32_t entryCount) {
  const detail::KeptScan& kept = *t.kept;
  auto write = [cache = kept.cache, question = kept.question, stamp = kept.stamp, entryCount,
                result = std::make_shared<const detail::KeptResult>(std::move(keep))] {
    cache->recordResult(question, detail::encodeKept(stamp, entryCount, *result), stamp.newestNanos);
  };
  if (t.resultWrite.joinable()) t.resultWrite.join();
  try {
    t.resultWrite = std::thread(write);
  } catch (const std::system_error&) {
    write();
  }
}

std::optional<double> createdOf(const CandidateTable::Impl& t, uint32_t node) {
  if (node >= t.created.size() || std::isnan(t.created[node])) return std::nullopt;
  return t.created[node];
}


// The members' corner of the table: their nodes and the folders above them,
// with their names, so that the table can go before the paths are made.
struct MemberTree {
  std::vector<uint32_t> parent;  // index in this tree, kNoNode above the top
  std::vector<uint64_t> name;    // offset << 8 | length in names
  std::vector<uint32_t> length;  // of the whole path
  std::vector<char> names;

  // Writes the path of i into out, which holds length[i] bytes.
  void writePath(uint32_t i, char* out) const {
    size_t at = length[i];
    for (uint32_t up = i; up != detail::kNoNode; up = parent[up]) {
      const size_t len = name[up] & 0xff;
      at -= len;
      std::memcpy(out + at, names.data() + (name[up] >> 8), len);
      out[--at] = '/';
    }
  }
};

// Copies the members and their folders out of t; memberNodes become indices
// in the returned tree.
MemberTree memberTree(const CandidateTable::Impl& t, std::vector<uint32_t>& memberNodes) {
  // Each folder once: a climb stops at the first one already taken. Then
  // the taken nodes are numbered in node order, so every folder comes before
  // what lies in it. Every step runs on the pool, in blocks of nodes.
  constexpr uint32_t kTaken = detail::kNoNode - 1;
  constexpr size_t kNodes = 4096;
  const unsigned threads = detail::threadsFor(std::max(memberNodes.size(), t.nodes.size() / 4), kNodes);
  std::vector<uint32_t> indexOf = detail::touchedVector(t.nodes.size(), detail::kNoNode);
  // Climbs that meet may both mark a folder: the later one only climbs a
  // few steps further than it had to.
  detail::parallelForBlocks(memberNodes.size(), kNodes, threads, [&](size_t i) {
    for (uint32_t at = memberNodes[i]; at != 0 && at != detail::kNoNode; at = t.nodes[at].parent) {
      const std::atomic_ref<uint32_t> mark(indexOf[at]);
      if (mark.load(std::memory_order_relaxed) != detail::kNoNode) break;
      mark.store(kTaken, std::memory_order_relaxed);
    }
  });
  // Each block's first number, then its taken nodes numbered.
  const size_t nodeBlocks = (indexOf.size() + kNodes - 1) / kNodes;
  std::vector<uint32_t> firstIn(nodeBlocks + 1, 0);
  detail::parallelFor(nodeBlocks, threads, [&](size_t b) {
    const auto from = indexOf.begin() + static_cast<std::ptrdiff_t>(b * kNodes);
    const auto to = indexOf.begin() + static_cast<std::ptrdiff_t>(std::min(indexOf.size(), (b + 1) * kNodes));
    firstIn[b + 1] = static_cast<uint32_t>(std::count(from, to, kTaken));
  });
  std::partial_sum(firstIn.begin(), firstIn.end(), firstIn.begin());
  std::vector<uint32_t> wanted(firstIn.back());
  detail::parallelFor(nodeBlocks, threads, [&](size_t b) {
    uint32_t k = firstIn[b];
    for (size_t node = b * kNodes, end = std::min(indexOf.size(), node + kNodes); node < end; ++node)
      if (indexOf[node] == kTaken) {
        indexOf[node] = k;
        wanted[k++] = static_cast<uint32_t>(node);
      }
  });
  // The tree's arrays have their pages made present on the pool: a first
  // touch costs microseconds here, and on this thread they came in a row.
  MemberTree tree;
  tree.parent = detail::touchedVector<uint32_t>(wanted.size());
  detail::parallelForBlocks(wanted.size(), kNodes, threads, [&](size_t i) {
    const Node& n = t.nodes[wanted[i]];
    tree.parent[i] = n.parent == 0 || n.parent == detail::kNoNode ? detail::kNoNode : indexOf[n.parent];
  });
  detail::parallelForBlocks(memberNodes.size(), kNodes, threads, [&](size_t i) {
    memberNodes[i] = memberNodes[i] == 0 ? detail::kNoNode : indexOf[memberNodes[i]];
  });
  // A word for every node of the table: gone before the names come.
  indexOf = {};
  tree.name = detail::touchedVector<uint64_t>(wanted.size());
  tree.length = detail::touchedVector<uint32_t>(wanted.size());
  // Each name's place, from the bytes of each block before it; then the
  // names copied there.
  const size_t wantedBlocks = (wanted.size() + kNodes - 1) / kNodes;
  std::vector<size_t> bytesBefore(wantedBlocks + 1, 0);
  detail::parallelFor(wantedBlocks, threads, [&](size_t b) {
    size_t bytes = 0;
    for (size_t i = b * kNodes, end = std::min(wanted.size(), i + kNodes); i < end; ++i)
      bytes += t.nodes[wanted[i]].nameLen;
    bytesBefore[b + 1] = bytes;
  });
  std::partial_sum(bytesBefore.begin(), bytesBefore.end(), bytesBefore.begin());
  tree.names = detail::touchedVector<char>(bytesBefore.back());
  detail::parallelFor(wantedBlocks, threads, [&](size_t b) {
    size_t at = bytesBefore[b];
    for (size_t i = b * kNodes, end = std::min(wanted.size(), i + kNodes); i < end; ++i) {
      const std::string_view name = t.nameOf(t.nodes[wanted[i]]);
      tree.name[i] = uint64_t{at} << 8 | name.size();
      tree.length[i] = static_cast<uint32_t>(name.size()) + 1u;
      std::memcpy(tree.names.data() + at, name.data(), name.size());
      at += name.size();
    }
  });
  // A parent's length is known before its children's only if parents come
  // first; a climb covers any other order.
  for (size_t i = 0; i < wanted.size(); ++i) {
    size_t total = 0;
    for (uint32_t up = static_cast<uint32_t>(i); up != detail::kNoNode; up = tree.parent[up]) {
      total += (tree.name[up] & 0xff) + 1;
      if (up < i) {  // done already: its length is the whole path
        total += tree.length[up] - ((tree.name[up] & 0xff) + 1);
        break;
      }
    }
    tree.length[i] = static_cast<uint32_t>(total);
  }
  return tree;
}

// Work sized to the groups: a thread for every block of them at most.
constexpr size_t kBlock = 256;

}  // namespace

FoundGroups groupCandidates(CandidateTable& table, int64_t nub, const GroupingProgress& progress,
                            const std::atomic<bool>& stop) {
  auto& t = table.impl();
  FoundGroups found;
  std::vector<FoundGroup>& groups = found.groups;
  {
    std::vector<uint32_t> memberNodes;
    std::vector<Formed> formed;
    detail::KeptScan* kept = t.kept.get();
    const bool reused = kept && kept->found;
    std::optional<detail::KeptResult> keep;
    if (kept && kept->keepable) {  // decided by the content pass, which a used result skips
      keep.emplace();
      keep->cacheLooked = kept->cacheLooked;
    }
    uint32_t entryCount = 0;
    if (reused) keptGroups(*kept, progress, memberNodes, formed);
    if (reused || formGroups(t, nub, progress, stop, memberNodes, formed, keep ? &*keep : nullptr, entryCount)) {
      // The lists are made here and only filled on the pool.
      groups = detail::touchedVector<FoundGroup>(formed.size());
      // On the pool: each group's first member is a random read of the table.
      detail::parallelForBlocks(formed.size(), kBlock, detail::threadsFor(formed.size(), kBlock), [&](size_t i) {
        FoundGroup& g = groups[i];
        g.size = formed[i].size;
        const Node& first = t.nodes[memberNodes[formed[i].first]];
        if (reused) g.matchedBy = kept->found->groups[i].matchedBy;
        else if (first.key.form == detail::KeyForm::Size || (first.flags & detail::kRestsOnSize))
          g.matchedBy = MatchedBy::Size;
      });
      // Each member's identity and birth time, read on the pool while the
      // table is here, in member order. Arrays of their own, apart from the
      // heap: they leave no holes between the texts when they go.
      // A result kept for a later scan takes the same birth times, NaN for none.
      found.seen = detail::touchedVector<FileIdentity>(memberNodes.size());
      found.created = detail::touchedVector<std::optional<double>>(memberNodes.size());
      if (keep) keep->created.resize(memberNodes.size());
      detail::parallelForBlocks(formed.size(), kBlock, detail::threadsFor(formed.size(), kBlock), [&](size_t i) {
        const uint32_t first = formed[i].first, count = formed[i].count;
        for (uint32_t k = first; k < first + count; ++k) {
          found.seen[k] = identityOf(t, t.nodes[memberNodes[k]]);
          if (!reused) found.created[k] = createdOf(t, memberNodes[k]);
          else if (const double born = kept->found->created[k]; !std::isnan(born)) found.created[k] = born;
          if (keep) keep->created[k] = found.created[k].value_or(std::nan(""));
        }
        groups[i].seen = {found.seen.data() + first, count};
        groups[i].created = {found.created.data() + first, count};
      });
      if (keep && !stop.load()) {
        for (size_t i = 0; i < formed.size(); ++i)
          keep->groups.push_back({formed[i].count, groups[i].matchedBy, formed[i].size});
        keepResult(t, std::move(*keep), entryCount);
      }
      // The birth times are all taken: their array goes before the member
      // tree is made beside the rest of the table.
      std::vector<double>().swap(table.impl().created);
      // The table goes before the paths come: they are the two largest
      // things of a scan.
      const MemberTree tree = memberTree(t, memberNodes);
      table.clear();
      malloc_trim(0);
      // The texts are made on this thread, and the pool only writes their
      // bytes: texts made on many threads stay scattered over their
      // allocators' arenas, which costs more memory than the time it saves.
      // The list first, then the texts: the list goes when the records
      // have taken the texts, and a list made between texts would leave a
      // hole. Both go into room made present on the pool: on this thread
      // alone, their pages' first touches took longer than the rest of the
      // step.
      auto textLength = [&](uint32_t member) -> size_t { return member == detail::kNoNode ? 1 : tree.length[member]; };
      auto taken = [](size_t bytes) { return (bytes + 8 + 15) & ~size_t{15}; };  // a header word, 16-byte steps
      size_t bytes = 0;
      for (uint32_t member : memberNodes) bytes += taken(textLength(member) + 1);
      detail::reserveTouched(found.paths, memberNodes.size());
      platform::HeapRoom room(bytes);
      detail::parallelForBlocks(room.blocks().size(), 16, detail::threadsFor(room.blocks().size(), 16),
                                [&](size_t b) { room.touch(b, b + 1); });
      room.giveBack();
      // Only their room is taken here: filling it too was a pass over every
      // byte of them on this thread.
      for (uint32_t member : memberNodes) found.paths.emplace_back().reserve(textLength(member));
      for (size_t i = 0; i < formed.size(); ++i) groups[i].paths = {found.paths.data() + formed[i].first, formed[i].count};
      const size_t blocks = (formed.size() + kBlock - 1) / kBlock;
      detail::parallelFor(blocks, detail::threadsFor(formed.size(), kBlock), [&](size_t b) {
        std::string path;  // written back to front, then copied into its room
        for (size_t i = b * kBlock; i < std::min(formed.size(), (b + 1) * kBlock); ++i)
          for (uint32_t k = 0; k < formed[i].count; ++k) {
            const uint32_t member = memberNodes[formed[i].first + k];
            if (member == detail::kNoNode) {
              groups[i].paths[k] = "/";
              continue;
            }
            path.resize(std::max<size_t>(path.size(), tree.length[member]));
            tree.writePath(member, path.data());
            groups[i].paths[k].assign(path.data(), tree.length[member]);
          }
      });
    }
  }
  table.clear();
  malloc_trim(0);
  if (stop.load()) found.clear();
  return found;
}

}  // namespace engine
