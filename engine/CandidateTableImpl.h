#pragma once
// Inside the candidate table: a tree of names, one node per examined item,
// with the item's facts and key. Shared by the walk and the grouping pass.
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <type_traits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ScanErrors.h"

#include "engine/ContentKeys.h"
#include "engine/ScanCore.h"

namespace engine::detail {

enum class Role : uint8_t {
  Ancestor,  // a folder above a listed item, not examined
  Listed,    // a listed item
  Child,     // an item met inside a walked folder
};

enum NodeFlags : uint16_t {
  kInTable = 1 << 0,
  kRegular = 1 << 1,
  kFolder = 1 << 2,   // folder or package
  kPackage = 1 << 3,
  kWalked = 1 << 4,   // a folder whose children were listed (its key is a folder key)
  kListingFailed = 1 << 5,
  kHidden = 1 << 6,
  kPendingContent = 1 << 7,  // a regular file compared by content: key made after the walk
  kFactsKnown = 1 << 8,
  kRestsOnSize = 1 << 9,  // a size key, or a folder key with one below it
};

constexpr uint32_t kNoNode = 0xffffffffu;

struct Node {
  uint32_t parent = kNoNode;
  uint32_t firstChild = 0;  // children of a walked folder are contiguous and sorted by name
  uint32_t childCount = 0;
  uint32_t name = 0;  // offset in the name arena
  uint16_t flags = 0;
  uint8_t nameLen = 0;
  Role role = Role::Child;
  Key key;
  uint64_t dataSize = 0;
  uint64_t allocSize = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t modifiedNanos = 0;
  int64_t changedNanos = 0;
};
static_assert(sizeof(Node) == 88, "one node per examined item: keep it small");

// Blocks straight from the kernel, given back whole when freed: the table is
// the largest thing of a scan, and freed through malloc its pages could stay
// in the process after it is gone.
template <typename T>
T* mapBlock(size_t n) {
  static_assert(std::is_trivially_destructible_v<T>);
  void* p = mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  T* block = static_cast<T*>(p);
  std::uninitialized_value_construct_n(block, n);
  return block;
}
template <typename T>
struct BlockUnmap {
  size_t n;
  void operator()(T* p) const { munmap(p, n * sizeof(T)); }
};

// Append-only storage with stable addresses, so readers of published nodes
// never race a writer that adds more: the table of chunks never moves.
template <typename T, unsigned ChunkBits>
class ChunkedStore {
 public:
  static constexpr size_t kChunk = size_t(1) << ChunkBits;
  static constexpr size_t kMaxChunks = (size_t(1) << 32) >> ChunkBits;
  using Chunk = std::unique_ptr<T[], BlockUnmap<T>>;
  ChunkedStore() : chunks_(std::make_unique<Chunk[]>(kMaxChunks)) {}
  ChunkedStore(const ChunkedStore&) = delete;
  ChunkedStore& operator=(const ChunkedStore&) = delete;

  T& operator[](size_t i) { return chunks_[i >> ChunkBits][i & (kChunk - 1)]; }
  const T& operator[](size_t i) const { return chunks_[i >> ChunkBits][i & (kChunk - 1)]; }
  size_t size() const { return size_; }
  // Reserves n consecutive slots and answers the first; callers serialise it.
  size_t grow(size_t n) {
    const size_t first = size_;
    while (used_ * kChunk < size_ + n) {
      if (used_ == kMaxChunks) throw std::length_error("candidate table full");
      chunks_[used_++] = Chunk(mapBlock<T>(kChunk), BlockUnmap<T>{kChunk});
    }
    size_ += n;
    return first;
  }
  void clear() {
    for (size_t c = 0; c < used_; ++c) chunks_[c].reset();
    used_ = 0;
    size_ = 0;
  }
  size_t bytesReserved() const { return used_ * kChunk * sizeof(T); }

 private:
  std::unique_ptr<Chunk[]> chunks_;
  size_t used_ = 0;
  size_t size_ = 0;
};

// Names of all nodes, packed; no name spans two blocks, and blocks never move.
// Offsets are 32 bits: 4 GiB of names.
class NameArena {
 public:
  static constexpr size_t kBlock = 1 << 20;
  static constexpr size_t kMaxBlocks = 1 << 12;
  using Block = std::unique_ptr<char[], BlockUnmap<char>>;
  NameArena() : blocks_(std::make_unique<Block[]>(kMaxBlocks)) {}
  uint32_t add(std::string_view name) {
    if (count_ == 0 || used_ + name.size() > kBlock) {
      if (count_ == kMaxBlocks) throw std::length_error("name arena full");
      blocks_[count_++] = Block(mapBlock<char>(kBlock), BlockUnmap<char>{kBlock});
      used_ = 0;
    }
    const auto at = static_cast<uint32_t>((count_ - 1) * kBlock + used_);
    std::memcpy(blocks_[count_ - 1].get() + used_, name.data(), name.size());
    used_ += name.size();
    return at;
  }
  std::string_view get(uint64_t at, size_t len) const { return {blocks_[at / kBlock].get() + at % kBlock, len}; }
  void clear() {
    for (size_t b = 0; b < count_; ++b) blocks_[b].reset();
    count_ = 0;
    used_ = 0;
  }
  size_t bytesReserved() const { return count_ * kBlock; }

 private:
  std::unique_ptr<Block[]> blocks_;
  size_t count_ = 0;
  size_t used_ = 0;
};

}  // namespace engine::detail

namespace engine {

struct CandidateTable::Impl {
  detail::ChunkedStore<detail::Node, 14> nodes;
  detail::NameArena names;
  std::mutex mutex;  // guards nodes.grow and names.add during the walk
  // Children of ancestor and listed nodes, which are not listed in one batch.
  std::map<std::pair<uint32_t, std::string>, uint32_t> chainChildren;
  // Listed node → position of its item in the list.
  std::map<uint32_t, uint32_t> listedIndex;
  bool overlapping = false;  // a listed item lies in (or is) another: paths repeat
  size_t inTable = 0;        // filled by the walk
  std::vector<std::string> keptRoots;
  std::string failure;  // why the last fill gave up; empty when it did not
  detail::ScanErrors itemErrors;  // the items the last fill could not read
  // Birth times the content pass read, by node (sorted), for the files that
  // may form groups.
  std::vector<std::pair<uint32_t, double>> created;

  Impl() { clear(); }
  void clear();
  uint32_t root() const { return 0; }
  std::string_view nameOf(const detail::Node& n) const { return names.get(n.name, n.nameLen); }
  std::string pathOf(uint32_t node) const;
  // The node of a listed path, making the folders above it; marks overlaps.
  uint32_t internListed(const std::string& path, uint32_t listPosition);
};

}  // namespace engine
