// The candidate table: a tree of names, one node per examined item.
#include <sys/mman.h>

#include <algorithm>

#include "engine/CandidateTableImpl.h"
#include "engine/KeptResult.h"
#include "engine/Parallel.h"

namespace engine {

using detail::kNoNode;
using detail::Node;
using detail::Role;


CandidateTable::CandidateTable() : impl_(std::make_unique<Impl>()) {}
CandidateTable::~CandidateTable() = default;
size_t CandidateTable::size() const { return impl_->inTable; }
void CandidateTable::clear() { impl_->clear(); }
void CandidateTable::finishCacheWrites() { impl_->finishCacheWrite(); }
const std::vector<std::string>& CandidateTable::keptRoots() const { return impl_->keptRoots; }

namespace detail {

DeviceList::DeviceList()
    : ids_(mapBlock<uint64_t>(kMax), [](uint64_t* p) { BlockUnmap<uint64_t>{kMax}(p); }) {}

uint16_t DeviceList::indexOf(uint64_t device) {
  size_t n = count_.load(std::memory_order_acquire);
  for (size_t i = 0; i < n; ++i)
    if (ids_[i] == device) return static_cast<uint16_t>(i);
  std::lock_guard lock(mutex_);
  n = count_.load(std::memory_order_relaxed);
  for (size_t i = 0; i < n; ++i)
    if (ids_[i] == device) return static_cast<uint16_t>(i);
  if (n == kMax) throw std::length_error("too many devices");
  ids_[n] = device;
  count_.store(n + 1, std::memory_order_release);
  return static_cast<uint16_t>(n);
}

}  // namespace detail

CandidateTable::Impl::Impl() { clear(); }
CandidateTable::Impl::~Impl() { finishCacheWrite(); }

void CandidateTable::Impl::clear() {
  // The cache's writes go on: they hold what they write, and the scan run,
  // the next fill or the table's end waits for them.
  kept.reset();
  // The kernel frees a large table a page at a time (25,000 pages at a
  // million nodes): the blocks' pages go on the pool, then the emptied
  // blocks are unmapped in a row.
  std::vector<std::pair<void*, size_t>> blocks;
  auto add = [&](void* p, size_t bytes) { blocks.emplace_back(p, bytes); };
  nodes.forEachBlock(add);
  names.forEachBlock(add);
  constexpr size_t kBlocksEach = 4;
  if (blocks.size() >= 2 * kBlocksEach)
    detail::parallelFor(blocks.size(), detail::threadsFor(blocks.size(), kBlocksEach),
                        [&](size_t b) { madvise(blocks[b].first, blocks[b].second, MADV_DONTNEED); });
  nodes.clear();
  devices.clear();
  names.clear();
  chainChildren.clear();
  listedIndex.clear();
  keptRoots.clear();
  created.clear();
  created.shrink_to_fit();
  overlapping = false;
  inTable = 0;
  nodes.grow(1);  // "/"
  nodes[0] = Node{};
  nodes[0].role = Role::Ancestor;
}

std::string CandidateTable::Impl::pathOf(uint32_t node) const {
  if (node == 0) return "/";
  std::vector<uint32_t> chain;
  size_t length = 0;
  for (uint32_t n = node; n != 0 && n != kNoNode; n = nodes[n].parent) {
    chain.push_back(n);
    length += nodes[n].nameLen + 1;
  }
  std::string out;
  out.reserve(length);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    out += '/';
    out.append(nameOf(nodes[*it]));
  }
  return out;
}

uint32_t CandidateTable::Impl::internListed(const std::string& path, uint32_t listPosition) {
  uint32_t at = 0;
  // "/" holds every other listed item.
  bool existed = path != "/" || !listedIndex.empty();
  size_t pos = 1;
  while (pos < path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(pos, slash - pos);
    pos = slash + 1;
    if (part.empty()) continue;
    if (nodes[at].role == Role::Listed) overlapping = true;  // inside an earlier listed item
    auto key = std::make_pair(at, part);
    auto found = chainChildren.find(key);
    if (found != chainChildren.end()) {
      at = found->second;
      continue;
    }
    existed = false;
    const uint32_t made = static_cast<uint32_t>(nodes.grow(1));
    Node& n = nodes[made];
    n = Node{};
    n.parent = at;
    n.role = Role::Ancestor;
    n.nameLen = static_cast<uint8_t>(std::min<size_t>(part.size(), 255));
    n.name = names.add(std::string_view(part).substr(0, n.nameLen));
    chainChildren.emplace(std::move(key), made);
    at = made;
  }
  // The same path again, or a folder above an earlier listed item.
  if (existed) overlapping = true;
  nodes[at].role = Role::Listed;
  listedIndex[at] = listPosition;
  return at;
}

}  // namespace engine
