#include "removal/RemovalSummary.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <unordered_set>
#include <utility>

#include "engine/Parallel.h"

namespace removal {
namespace {

bool leavesACopy(RemovalMethod m) { return m != RemovalMethod::MoveToTrash && m != RemovalMethod::PermanentDelete; }

bool sameItem(const engine::FileIdentity& a, const engine::FileIdentity& b) {
  return a.known && b.known && a.device == b.device && a.inode == b.inode;
}

// Copies that are not a hard link or clone of a copy before them.
uint64_t distinctStorages(const engine::CopyList& copies) {
  // Most groups are a few copies, looked at pairwise with nothing allocated.
  constexpr size_t kPairwise = 32;
  uint64_t distinct = 0;
  if (copies.size() <= kPairwise) {
    for (size_t i = 0; i < copies.size(); ++i) {
      const auto& c = *copies[i];
      distinct += std::none_of(copies.begin(), copies.begin() + static_cast<std::ptrdiff_t>(i), [&](const auto& e) {
        return (c.storageId != 0 && e->storageId == c.storageId) || sameItem(e->seen, c.seen);
      });
    }
    return distinct;
  }
  std::unordered_set<uint32_t> storages;
  std::set<std::pair<dev_t, ino_t>> items;
  for (const auto& c : copies) {
    const bool seenStorage = c->storageId != 0 && storages.count(c->storageId);
    const bool seenItem = c->seen.known && items.count({c->seen.device, c->seen.inode});
    if (!seenStorage && !seenItem) ++distinct;
    if (c->storageId != 0) storages.insert(c->storageId);
    if (c->seen.known) items.insert({c->seen.device, c->seen.inode});
  }
  return distinct;
}

// The figures over every group, chosen(copy) telling the selected copies.
// The sheet asks again whenever its method changes: the groups are summed
// in blocks on the pool, and a group's copies that stay are looked at one
// by one when they are few, through sets when they are many.
template <typename Chosen>
RemovalFigures figuresOf(RemovalMethod method, const engine::GroupList& groups, const Chosen& chosen) {
  constexpr size_t kBlock = 1024;
  constexpr size_t kOneByOne = 32;
  std::vector<RemovalFigures> sums((groups.size() + kBlock - 1) / kBlock);
  engine::detail::parallelFor(sums.size(), engine::detail::threadsFor(groups.size(), 4 * kBlock), [&](size_t b) {
    RemovalFigures f;
    std::vector<const engine::duplicateFile*> going, staying;
    std::unordered_set<uint32_t> counted, stayingStorages;
    std::set<std::pair<dev_t, ino_t>> stayingItems;
    for (size_t i = b * kBlock; i < std::min(groups.size(), (b + 1) * kBlock); ++i) {
      const engine::duplicates& g = *groups[i];
      going.clear();
      staying.clear();
      for (const auto& c : g.listAll) (chosen(*c) ? going : staying).push_back(c.get());
      if (going.empty()) continue;
      // The link methods keep the original when nothing else would stay.
      if (staying.empty() && leavesACopy(method)) {
        const auto kept = std::find_if(going.begin(), going.end(), [&](auto* c) { return c->urlFile == g.original; });
        staying.push_back(kept != going.end() ? *kept : going.front());
        going.erase(kept != going.end() ? kept : going.begin());
      }
      const bool many = staying.size() > kOneByOne;
      if (many) {
        stayingStorages.clear();
        stayingItems.clear();
        for (const auto* s : staying) {
          if (s->storageId != 0) stayingStorages.insert(s->storageId);
          if (s->seen.known) stayingItems.insert({s->seen.device, s->seen.inode});
        }
      }
      auto sharedWithStaying = [&](const engine::duplicateFile& c) {
        if (!many) {
          return std::any_of(staying.begin(), staying.end(),
                             [&](auto* s) { return sameItem(s->seen, c.seen) || engine::sharesStorage(*s, c); });
        }
        return (c.seen.known && stayingItems.count({c.seen.device, c.seen.inode})) ||
               (c.storageId != 0 && stayingStorages.count(c.storageId));
      };
      const bool folder = g.type == engine::kKindFolder;
      // Clones among the copies going free their one storage once, and none
      // when a copy that stays shares it too.
      counted.clear();
      for (const auto* c : going) {
        ++f.copies;
        if (folder) ++f.folders;
        if (!sharedWithStaying(*c) && (c->storageId == 0 || counted.insert(c->storageId).second))
          f.bytes += static_cast<uint64_t>(std::max<int64_t>(g.sizeFile, 0));
      }
    }
    sums[b] = f;
  });
  RemovalFigures total;
  for (const RemovalFigures& f : sums) {
    total.copies += f.copies;
    total.folders += f.folders;
    total.bytes += f.bytes;
  }
  return total;
}

}  // namespace

RemovalFigures removalFigures(RemovalMethod method, const engine::GroupList& groups, const engine::CopyList& selected) {
  std::unordered_set<const engine::duplicateFile*> chosen;
  for (const auto& c : selected) chosen.insert(c.get());
  return figuresOf(method, groups, [&](const engine::duplicateFile& c) { return chosen.count(&c) != 0; });
}

RemovalFigures removalFigures(RemovalMethod method, const engine::GroupList& groups, const engine::Selection& selected) {
  return figuresOf(method, groups, [&](const engine::duplicateFile& c) { return selected.contains(c); });
}

uint64_t reclaimableBytes(const engine::GroupList& groups) {
  // Summed again with every list the screen shows, over every copy: in
  // blocks on the pool, each block's sum its own.
  constexpr size_t kBlock = 2048;
  std::vector<uint64_t> sums((groups.size() + kBlock - 1) / kBlock, 0);
  engine::detail::parallelFor(sums.size(), engine::detail::threadsFor(groups.size(), 4 * kBlock), [&](size_t b) {
    uint64_t bytes = 0;
    for (size_t i = b * kBlock; i < std::min(groups.size(), (b + 1) * kBlock); ++i) {
      // Hard links and clones are one storage: keeping one of each storage
      // frees the rest, not one per name.
      const uint64_t distinct = distinctStorages(groups[i]->listAll);
      if (distinct > 1) bytes += static_cast<uint64_t>(std::max<int64_t>(groups[i]->sizeFile, 0)) * (distinct - 1);
    }
    sums[b] = bytes;
  });
  return std::accumulate(sums.begin(), sums.end(), uint64_t{0});
}

RunSummary summarizeRun(const std::vector<RemovalOutcome>& outcomes) {
  RunSummary s;
  for (const auto& o : outcomes) (o.removed() ? s.done : s.stayed).push_back(o);
  return s;
}

}  // namespace removal
