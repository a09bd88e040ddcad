// Sizes of items and the ignored-folder test, for the scan and its callers.
#include <algorithm>
#include <cerrno>

#include "engine/ScanCore.h"
#include "platform/DirWalk.h"
#include "platform/FileFacts.h"
#include "platform/Paths.h"
#include "platform/UniqueFd.h"

namespace engine {


namespace {
std::optional<platform::FileFacts> factsOfAnyLength(const std::string& path) {
  if (auto f = platform::lstatFacts(path)) return f;
  if (errno != ENAMETOOLONG) return std::nullopt;
  // The whole path is too long for one call, so the parent is opened first and the item examined
  // by its last name alone.
  const platform::UniqueFd dir(platform::openDirectoryDeep(platform::stringByDeletingLastPathComponent(path)));
  if (!dir.valid()) return std::nullopt;
  return platform::lstatFactsAt(dir.get(), platform::lastPathComponent(path).c_str());
}
}  // namespace

// Answers 0 both for an empty item and for one that cannot be examined or opened; a folder's sum
// is returned even if incomplete.
uint64_t allocatedSizeOf(const std::string& path) {
  const auto facts = factsOfAnyLength(path);
  if (!facts) return 0;
  if (!facts->isFolderLike()) return facts->allocatedSize;
  const platform::UniqueFd fd(platform::openDirectoryDeep(path));
  if (!fd.valid()) return 0;
  return platform::contentSizeAt(fd.get(), ".", platform::SizeResource::Allocated).bytes;
}

// Compares whole strings, the path first and then its parents: with /a listed, /a/b/c matches on
// the third try, /ab not at all.
bool liesInIgnoredFolder(const std::string& path, const std::vector<std::string>& ignoreFolderList) {
  if (path.empty()) return true;
  std::string at = path;
  while (!at.empty()) {
    // Tested before the list, so listing / itself ignores nothing.
    if (at == "/") return false;
    if (std::find(ignoreFolderList.begin(), ignoreFolderList.end(), at) != ignoreFolderList.end()) return true;
    at = platform::stringByDeletingLastPathComponent(at);
  }
  return false;
}

}  // namespace engine
