#include "engine/SharedStorage.h"

#include <map>
#include <unordered_map>

#include "platform/Extents.h"
#include "platform/Paths.h"

namespace engine {

void markSharedStorage(const GroupList& groups, const std::atomic<bool>* stop) {
  // One statfs per device: the scan meets few.
  std::unordered_map<dev_t, bool> deviceMayShare;
  auto mayShare = [&](const duplicateFile& c) {
    auto [at, added] = deviceMayShare.try_emplace(c.seen.device, false);
    if (added) at->second = platform::mayShareExtents(platform::stringByDeletingLastPathComponent(c.urlFile));
    return at->second;
  };
  for (const auto& g : groups) {
    if (stop && stop->load(std::memory_order_relaxed)) return;
    if (!g || g->listAll.size() < 2) continue;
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
}

}  // namespace engine
