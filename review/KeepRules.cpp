#include "review/KeepRules.h"

#include "platform/UserDefaults.h"

namespace review {

bool isInsideFolder(std::string_view path, std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  if (folder == "/") return !path.empty() && path.front() == '/';
  if (path.size() < folder.size() || path.substr(0, folder.size()) != folder) return false;
  return path.size() == folder.size() || path[folder.size()] == '/';
}

std::optional<size_t> firstFolderHolding(const engine::duplicates& group, const std::vector<std::string>& folders) {
  for (size_t i = 0; i < folders.size(); ++i)
    for (const auto& c : group.listAll)
      if (isInsideFolder(c->urlFile, folders[i])) return i;
  return std::nullopt;
}

std::optional<engine::DateBasis> dateBasisNamed(std::string_view name) {
  if (name == "created") return engine::DateBasis::Created;
  if (name == "modified") return engine::DateBasis::Modified;
  return std::nullopt;
}

engine::DateBasis storedKeepBy(const platform::UserDefaults& defaults) {
  const auto text = defaults.text(kKeepByDateKey);
  return text ? dateBasisNamed(*text).value_or(engine::DateBasis::Created) : engine::DateBasis::Created;
}

}  // namespace review
