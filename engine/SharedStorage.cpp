#include "engine/SharedStorage.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "engine/Parallel.h"
#include "platform/Extents.h"
#include "platform/Paths.h"

namespace engine {

namespace {

template <typename MayShare>
void markGroup(const std::shared_ptr<duplicates>& g, MayShare& mayShare) {
  if (!g || g->listAll.size() < 2) return;
  // Clones share a device; group the candidates by it first.
  std::map<dev_t, std::vector<duplicateFile*>> byDevice;
  for (const auto& c : g->listAll) {
    c->storageId = 0;
    if (c->seen.known && c->seen.kind == platform::ItemKind::Regular && mayShare(*c))
      byDevice[c->seen.device].push_back(c.get());
  }
  uint32_t next = 0;
  for (auto& [device, copies] : byDevice) {
    if (copies.size() < 2) continue;
    std::vector<std::pair<std::vector<platform::Extent>, uint32_t>> seenStorage;
    for (duplicateFile* c : copies) {
      const auto extents = platform::fileExtents(c->urlFile);
      if (!extents || extents->empty()) continue;
      uint32_t id = 0;
      for (auto& [other, otherId] : seenStorage)
        if (platform::sameSharedStorage(*extents, other)) id = otherId;
      if (id == 0) seenStorage.emplace_back(*extents, id = ++next);
      c->storageId = id;
    }
  }
  // A number held by one copy alone shares nothing within the group.
  std::unordered_map<uint32_t, int> holders;
  for (const auto& c : g->listAll)
    if (c->storageId) ++holders[c->storageId];
  for (const auto& c : g->listAll)
    if (c->storageId && holders[c->storageId] < 2) c->storageId = 0;
}

}  // namespace

void markSharedStorage(const GroupList& groups, const std::atomic<bool>* stop) {
  // Blocks of groups on the pool: a group's copies are its own. One statfs
  // per device and block: the scan meets few devices.
  constexpr size_t kBlock = 256;
  detail::parallelFor((groups.size() + kBlock - 1) / kBlock, detail::threadsFor(groups.size(), kBlock), [&](size_t b) {
    std::unordered_map<dev_t, bool> deviceMayShare;
    auto mayShare = [&](const duplicateFile& c) {
      auto [at, added] = deviceMayShare.try_emplace(c.seen.device, false);
      if (added) at->second = platform::mayShareExtents(platform::stringByDeletingLastPathComponent(c.urlFile));
      return at->second;
    };
    for (size_t i = b * kBlock; i < std::min(groups.size(), (b + 1) * kBlock); ++i) {
      if (stop && stop->load(std::memory_order_relaxed)) return;
      markGroup(groups[i], mayShare);
    }
  });
}

}  // namespace engine
