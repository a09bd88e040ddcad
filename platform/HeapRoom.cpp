#include "platform/HeapRoom.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

// Below the least threshold at which glibc takes a block from the kernel
// on its own (128 KiB), so that each comes from the heap.
static_assert(HeapRoom::kBlock < 128 * 1024);

std::vector<char*> takeBlocks(size_t bytes) {
  std::vector<char*> blocks;
  blocks.reserve(bytes / HeapRoom::kBlock + 1);
  for (size_t got = 0; got < bytes; got += HeapRoom::kBlock) {
    void* p = std::malloc(HeapRoom::kBlock);
    if (!p) break;
    blocks.push_back(static_cast<char*>(p));
  }
  return blocks;
}

// The newest first: each merges into the heap's free top at once.
void freeBlocks(std::vector<char*>& blocks) {
  for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
  blocks.clear();
}

// glibc's own threshold, which a hold raises.
constexpr int kTrimThreshold = 128 * 1024;
std::atomic<int> holdsOpen{0};

}  // namespace

void givePagesBack(const void* begin, const void* end) {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t from = (reinterpret_cast<uintptr_t>(begin) + page - 1) & ~(page - 1);
  const uintptr_t to = reinterpret_cast<uintptr_t>(end) & ~(page - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

void makeHeapRoom(size_t bytes) {
  std::vector<char*> blocks = takeBlocks(bytes);
  freeBlocks(blocks);
}

TrimHold::TrimHold() {
  if (holdsOpen.fetch_add(1) == 0) mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

TrimHold::~TrimHold() {
  if (holdsOpen.fetch_sub(1) == 1) mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

HeapRoom::HeapRoom(size_t bytes) : blocks_(takeBlocks(bytes)) {}

HeapRoom::~HeapRoom() { freeBlocks(blocks_); }

void HeapRoom::touch(size_t from, size_t to) const {
  constexpr size_t kPage = 4096;
  for (size_t b = from; b < to && b < blocks_.size(); ++b)
    for (size_t at = 0; at < kBlock; at += kPage) static_cast<volatile char*>(blocks_[b])[at] = 0;
}

void HeapRoom::giveBack() { freeBlocks(blocks_); }

}  // namespace platform
