/*
 * Decides which copies a keep rule gives up and what removing them gains. Folder tests work on
 * path text alone, without touching the disk. Storage ids tell which copies share their data, and
 * 0 means no sharing is known, so such a copy counts by itself.
 */
#include "review/KeepRules.h"

#include <algorithm>
#include <unordered_set>

#include "platform/UserDefaults.h"

namespace review {

bool isInsideFolder(std::string_view path, std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  // The trimming loop leaves "/" whole. The general test would look for a slash after it and
  // refuse /a, so the root is handled here.
  if (folder == "/") return !path.empty() && path.front() == '/';
  if (path.size() < folder.size() || path.substr(0, folder.size()) != folder) return false;
  return path.size() == folder.size() || path[folder.size()] == '/';
}

std::optional<size_t> firstFolderHolding(const engine::duplicates& group, const std::vector<std::string>& folders) {
  // Folders form the outer loop, so the order of the list decides, not the order of the copies.
  for (size_t i = 0; i < folders.size(); ++i)
    for (const auto& c : group.listAll)
      if (isInsideFolder(c->urlFile, folders[i])) return i;
  return std::nullopt;
}

engine::CopyList givenUpForFolder(const engine::duplicates& group, std::string_view folder, bool includeShared) {
  const auto& copies = group.listAll;
  std::vector<uint8_t> inside(copies.size());
  std::vector<uint32_t> keptStorage;  // sorted: looked up for each copy outside
  for (size_t i = 0; i < copies.size(); ++i) {
    inside[i] = isInsideFolder(copies[i]->urlFile, folder);
    if (inside[i] && copies[i]->storageId != 0) keptStorage.push_back(copies[i]->storageId);
  }
  std::sort(keptStorage.begin(), keptStorage.end());
  engine::CopyList given;
  for (size_t i = 0; i < copies.size(); ++i) {
    if (inside[i]) continue;
    const uint32_t storage = copies[i]->storageId;
    // Storage 0 never matches a kept copy, so those outside the folder are always given up.
    if (!includeShared && storage != 0 && std::binary_search(keptStorage.begin(), keptStorage.end(), storage))
      continue;
    given.push_back(copies[i]);
  }
  return given;
}

int64_t bytesFreedBy(const engine::GroupList& groups, const engine::CopyList& selection) {
  std::unordered_set<const engine::duplicateFile*> chosen;
  for (const auto& c : selection) chosen.insert(c.get());
  int64_t bytes = 0;
  for (const auto& g : groups) {
    // Kept per group. Two chosen clones of a 10-byte file add 10 once; if a third clone stays,
    // they add nothing.
    std::unordered_set<uint32_t> stays, counted;
    for (const auto& c : g->listAll)
      if (c->storageId && !chosen.count(c.get())) stays.insert(c->storageId);
    for (const auto& c : g->listAll) {
      if (!chosen.count(c.get())) continue;
      if (c->storageId == 0 || (!stays.count(c->storageId) && counted.insert(c->storageId).second))
        bytes += std::max<int64_t>(g->sizeFile, 0);
    }
  }
  return bytes;
}

bool sharesStorageWithKeptCopy(const engine::duplicates& group, const engine::duplicateFile& copy,
                               const engine::Selection& selection) {
  if (copy.storageId == 0) return false;
  return std::any_of(group.listAll.begin(), group.listAll.end(), [&](const auto& other) {
    return other.get() != &copy && engine::sharesStorage(*other, copy) && !selection.contains(*other);
  });
}

std::optional<engine::DateBasis> dateBasisNamed(std::string_view name) {
  if (name == "created") return engine::DateBasis::Created;
  if (name == "modified") return engine::DateBasis::Modified;
  return std::nullopt;
}

engine::DateBasis storedKeepBy(const platform::UserDefaults& defaults) {
  const auto text = defaults.text(kKeepByDateKey);
  // A missing or unknown stored value falls back to Created.
  return text ? dateBasisNamed(*text).value_or(engine::DateBasis::Created) : engine::DateBasis::Created;
}

}  // namespace review
