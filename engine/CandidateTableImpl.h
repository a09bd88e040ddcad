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
#include <thread>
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
  kLeftOut = 1 << 10,     // a walked folder holding items that are not nodes
};

constexpr uint32_t kNoNode = 0xffffffffu;

// 72 bytes a node: what differs between files and folders shares a word, and
// the device is an index in the table's list of devices.
struct Node {
  uint32_t parent = kNoNode;
  uint32_t name = 0;  // offset in the name arena
  uint16_t flags = 0;
  uint8_t nameLen = 0;
  Role role = Role::Child;
  uint16_t device = 0;  // in CandidateTable::Impl::devices
  Key key;
  union {
    // A folder: children of a walked folder are contiguous and sorted by name.
    struct {
      uint32_t first, count;
    } children;
    uint64_t allocSize;  // a regular file
  } u{};
  uint64_t dataSize = 0;
  uint64_t inode = 0;
  int64_t modifiedNanos = 0;
  int64_t changedNanos = 0;

  // Only folders have children; a regular file's word is its allocated size.
  uint32_t firstChild() const { return flags & kRegular ? 0 : u.children.first; }
  uint32_t childCount() const { return flags & kRegular ? 0 : u.children.count; }
  uint64_t allocSize() const { return flags & kRegular ? u.allocSize : 0; }
};
static_assert(sizeof(Node) == 72, "one node per examined item: keep it small");

// The devices the nodes lie on, few in any scan: read without a lock while
// the walk adds more.
class DeviceList {
 public:
  static constexpr size_t kMax = 1 << 16;
  DeviceList();
  uint64_t at(uint16_t i) const { return ids_[i]; }
  // The index of a device, added if new; callers serialise adding.
  uint16_t indexOf(uint64_t device);
  void clear() { count_.store(0, std::memory_order_relaxed); }

 private:
  std::unique_ptr<uint64_t[], void (*)(uint64_t*)> ids_;
  std::atomic<size_t> count_{0};
  std::mutex mutex_;
};

// Blocks straight from the kernel, given back whole when freed: the table is
// the largest thing of a scan, and freed through malloc its pages could stay
// in the process after it is gone. Their pages are zero and cost nothing
// until first written: every slot is written before it is read.
template <typename T>
T* mapBlock(size_t n) {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  void* p = mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return static_cast<T*>(p);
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
  // The table of chunks is mapped too: a small scan touches one page of it.
  ChunkedStore() : chunks_(mapBlock<T*>(kMaxChunks), BlockUnmap<T*>{kMaxChunks}) {}
  ~ChunkedStore() { clear(); }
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
      chunks_[used_++] = mapBlock<T>(kChunk);
    }
    size_ += n;
    return first;
  }
  void clear() {
    for (size_t c = 0; c < used_; ++c) {
      BlockUnmap<T>{kChunk}(chunks_[c]);
      chunks_[c] = nullptr;
    }
    used_ = 0;
    size_ = 0;
  }
  size_t bytesReserved() const { return used_ * kChunk * sizeof(T); }
  template <typename F>
  void forEachBlock(F&& f) const {
    for (size_t c = 0; c < used_; ++c) f(static_cast<void*>(chunks_[c]), kChunk * sizeof(T));
  }

 private:
  std::unique_ptr<T*[], BlockUnmap<T*>> chunks_;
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
  // Room for `total` bytes of names in one block, filled later through
  // data(); lets a walker copy its folder's names outside the table's lock.
  // Needs total <= kBlock.
  uint32_t reserve(size_t total) {
    if (count_ == 0 || used_ + total > kBlock) {
      if (count_ == kMaxBlocks) throw std::length_error("name arena full");
      blocks_[count_++] = Block(mapBlock<char>(kBlock), BlockUnmap<char>{kBlock});
      used_ = 0;
    }
    const auto at = static_cast<uint32_t>((count_ - 1) * kBlock + used_);
    used_ += total;
    return at;
  }
  char* data(uint32_t at) { return blocks_[at / kBlock].get() + at % kBlock; }
  std::string_view get(uint64_t at, size_t len) const { return {blocks_[at / kBlock].get() + at % kBlock, len}; }
  void clear() {
    for (size_t b = 0; b < count_; ++b) blocks_[b].reset();
    count_ = 0;
    used_ = 0;
  }
  size_t bytesReserved() const { return count_ * kBlock; }
  template <typename F>
  void forEachBlock(F&& f) const {
    for (size_t b = 0; b < count_; ++b) f(static_cast<void*>(blocks_[b].get()), kBlock);
  }

 private:
  std::unique_ptr<Block[]> blocks_;
  size_t count_ = 0;
  size_t used_ = 0;
};

}  // namespace engine::detail

namespace engine {

namespace detail {
struct KeptScan;
}

struct CandidateTable::Impl {
  detail::ChunkedStore<detail::Node, 14> nodes;
  detail::NameArena names;
  detail::DeviceList devices;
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
  // Birth times the content pass read for the files that may form groups,
  // by node; NaN where none was read, empty when none was.
  std::vector<double> created;

  // What the content pass learnt, written to the content cache on a thread
  // of its own while the grouping and the records are made; the scan run
  // waits for it at its end (as do the next fill and the table's end).
  std::thread cacheWrite;
  // The scan's dealings with kept results (KeptResult.h), from its walk on;
  // its result is written on a thread of its own too.
  std::unique_ptr<detail::KeptScan> kept;
  std::thread resultWrite;

  Impl();
  ~Impl();
  void clear();
  void finishCacheWrite() {
    if (cacheWrite.joinable()) cacheWrite.join();
    if (resultWrite.joinable()) resultWrite.join();
  }
  uint32_t root() const { return 0; }
  std::string_view nameOf(const detail::Node& n) const { return names.get(n.name, n.nameLen); }
  uint64_t deviceOf(const detail::Node& n) const { return devices.at(n.device); }
  std::string pathOf(uint32_t node) const;
  // The node of a listed path, making the folders above it; marks overlaps.
  uint32_t internListed(const std::string& path, uint32_t listPosition);
};

}  // namespace engine
