// A walked folder's key: the digest of its children's sorted keys, or a key
// of its own when one of them compares nothing.
#include <algorithm>

#include "engine/ScanStages.h"

namespace engine::detail {

void makeFolderKeys(CandidateTable::Impl& table) {
  auto& nodes = table.nodes;
  static const Key empty = textKey(KeyForm::Folder, kNoHashFolder);
  std::vector<Key> keys;
  std::string text;
  for (size_t i = nodes.size(); i-- > 0;) {
    Node& n = nodes[i];
    if (!(n.flags & detail::kWalked)) continue;
    if (n.flags & detail::kListingFailed) {
      n.key = uniqueKey();
      continue;
    }
    keys.clear();
    bool comparable = true;
    for (uint32_t c = n.firstChild(); c < n.firstChild() + n.childCount(); ++c) {
      const Key& k = nodes[c].key;
      if (!k.comparable()) {
        comparable = false;
        break;
      }
      if (k.form == KeyForm::Size || (nodes[c].flags & detail::kRestsOnSize)) n.flags |= detail::kRestsOnSize;
      keys.push_back(k);
    }
    if (!comparable) {
      n.key = uniqueKey();
      continue;
    }
    if (keys.empty()) {
      n.key = empty;
      continue;
    }
    std::sort(keys.begin(), keys.end());
    text.clear();
    for (const Key& k : keys) {
      text += static_cast<char>(k.form);
      text.append(reinterpret_cast<const char*>(k.digest.data()), k.digest.size());
    }
    n.key = textKey(KeyForm::Folder, text);
  }
}

}  // namespace engine::detail
