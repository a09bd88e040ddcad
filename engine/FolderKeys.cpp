// A walked folder's key: the digest of its children's sorted keys, or a key
// of its own when one of them compares nothing.
#include <algorithm>

#include "engine/Parallel.h"
#include "engine/ScanStages.h"

namespace engine::detail {

namespace {

void folderKey(CandidateTable::Impl& table, Node& n, std::vector<Key>& keys, std::string& text) {
  static const Key empty = textKey(KeyForm::Folder, kNoHashFolder);
  auto& nodes = table.nodes;
  if (n.flags & detail::kListingFailed) {
    n.key = uniqueKey();
    return;
  }
  keys.clear();
  for (uint32_t c = n.firstChild(); c < n.firstChild() + n.childCount(); ++c) {
    const Key& k = nodes[c].key;
    if (!k.comparable()) {
      n.key = uniqueKey();
      return;
    }
    if (k.form == KeyForm::Size || (nodes[c].flags & detail::kRestsOnSize)) n.flags |= detail::kRestsOnSize;
    keys.push_back(k);
  }
  if (keys.empty()) {
    n.key = empty;
    return;
  }
  std::sort(keys.begin(), keys.end());
  text.clear();
  for (const Key& k : keys) {
    text += static_cast<char>(k.form);
    text.append(reinterpret_cast<const char*>(k.digest.data()), k.digest.size());
  }
  n.key = textKey(KeyForm::Folder, text);
}

}  // namespace

void makeFolderKeys(CandidateTable::Impl& table) {
  auto& nodes = table.nodes;
  // The walked folders in table order, found in blocks on the pool.
  constexpr size_t kBlock = size_t(1) << 16;
  std::vector<std::vector<uint32_t>> found((nodes.size() + kBlock - 1) / kBlock);
  parallelFor(found.size(), 0, [&](size_t b) {
    std::vector<uint32_t> mine;  // apart from the others' heads, which share cache lines
    for (size_t i = b * kBlock, end = std::min(nodes.size(), i + kBlock); i < end; ++i)
      if (nodes[i].flags & detail::kWalked) mine.push_back(static_cast<uint32_t>(i));
    found[b] = std::move(mine);
  });
  std::vector<uint32_t> folders;
  for (auto& f : found) folders.insert(folders.end(), f.begin(), f.end());
  found = {};
  // A folder's children are its nodes' children, after it in the table: a
  // folder below another is one level deeper. The deepest level goes first,
  // each level's folders side by side on the pool.
  std::vector<uint32_t> depth(folders.size());
  uint32_t deepest = 0;
  for (size_t f = 0; f < folders.size(); ++f) {
    const uint32_t parent = nodes[folders[f]].parent;
    const auto at = std::lower_bound(folders.begin(), folders.begin() + static_cast<std::ptrdiff_t>(f), parent);
    depth[f] = at != folders.begin() + static_cast<std::ptrdiff_t>(f) && *at == parent ? depth[at - folders.begin()] + 1 : 0;
    deepest = std::max(deepest, depth[f]);
  }
  std::vector<uint32_t> start(deepest + 2, 0);
  for (uint32_t d : depth) ++start[d + 1];
  for (size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
  std::vector<uint32_t> byDepth(folders.size());
  {
    std::vector<uint32_t> at(start.begin(), start.end() - 1);
    for (size_t f = 0; f < folders.size(); ++f) byDepth[at[depth[f]]++] = folders[f];
  }
  for (uint32_t d = deepest + 1; d-- > 0;) {
    const uint32_t from = start[d], count = start[d + 1] - from;
    constexpr size_t kFolders = 64;
    parallelFor((count + kFolders - 1) / kFolders, threadsFor(count, kFolders), [&](size_t b) {
      std::vector<Key> keys;
      std::string text;
      for (size_t k = b * kFolders, end = std::min<size_t>(count, k + kFolders); k < end; ++k)
        folderKey(table, nodes[byDepth[from + k]], keys, text);
    });
  }
}

}  // namespace engine::detail
