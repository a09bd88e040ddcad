/*
 * Rewrites absolute paths into the spelling their folders list. The folder part goes through
 * realpath, then each of its components, from the root down, is swapped for the matching directory
 * entry, and the last name gets the same lookup. One Resolver serves a whole call; its two maps
 * spare repeated folder reads and end with the call, so the next one reads the disk afresh.
 */
#include "platform/ExactNames.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "platform/ItemAt.h"
#include "platform/Paths.h"

namespace platform {
namespace {

// Folder listings read once per call: many listed files share their folder.
class Resolver {
 public:
  std::string resolve(const std::string& path) {
    if (path.empty() || path[0] != '/' || path == "/") return path;
    const std::string folder = stringByDeletingLastPathComponent(path);
    std::string real = folder;
    // Only the folder goes through realpath; with the last component included, a listed symbolic
    // link would turn into its target.
    if (std::unique_ptr<char, decltype(&std::free)> r(::realpath(folder.c_str(), nullptr), &std::free); r)
      real = r.get();
    real = spelled(real);
    return joinPath(real, entryName(real, lastPathComponent(path)));
  }

 private:
  std::unordered_map<std::string, std::string> folders_;  // as given → as spelled
  std::unordered_map<std::string, std::unordered_set<std::string>> listings_;

  // The parent is settled first, because the folder's name is looked up in the listing of the
  // parent as spelled; the recursion ends at the root.
  std::string spelled(const std::string& folder) {
    if (folder == "/" || folder.empty()) return folder;
    if (auto it = folders_.find(folder); it != folders_.end()) return it->second;
    const std::string parent = spelled(stringByDeletingLastPathComponent(folder));
    std::string out = joinPath(parent, entryName(parent, lastPathComponent(folder)));
    folders_.emplace(folder, out);
    return out;
  }

  // A folder that cannot be read is kept as an empty set, so this call does not try it again.
  const std::unordered_set<std::string>* listing(const std::string& folder) {
    auto it = listings_.find(folder);
    if (it == listings_.end()) {
      std::unordered_set<std::string> names;
      UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      std::vector<std::string> list;
      if (!fd.valid() || listNames(fd.get(), list) != 0) list.clear();
      names.insert(list.begin(), list.end());
      it = listings_.emplace(folder, std::move(names)).first;
    }
    return it->second.empty() ? nullptr : &it->second;
  }

  std::string entryName(const std::string& folder, const std::string& name) {
    const auto* names = listing(folder);
    if (!names || names->count(name)) return name;
    UniqueFd fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ItemStat given;
    if (!fd.valid() || statAt(fd.get(), name, given) != 0) return name;
    std::string found;
    int matches = 0;
    for (const auto& n : *names) {
      ItemStat st;
      const bool same = asciiLower(n) == asciiLower(name) ||
                        (statAt(fd.get(), n, st) == 0 && st.sameInode(given));
      if (same) {
        found = n;
        ++matches;
      }
    }
    // With "Photo.JPG" and a hard link "copy.jpg" listed, "photo.jpg" has two matches and no way
    // to choose, so it stays as given.
    return matches == 1 ? found : name;
  }
};

}  // namespace

std::vector<std::string> exactSpellings(const std::vector<std::string>& absolutePaths) {
  Resolver resolver;
  std::vector<std::string> out;
  out.reserve(absolutePaths.size());
  for (const auto& p : absolutePaths) out.push_back(resolver.resolve(p));
  return out;
}

}  // namespace platform
