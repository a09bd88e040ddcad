#include "platform/HeapRoom.h"

#include <cstdlib>
#include <vector>

namespace platform {

void makeHeapRoom(size_t bytes) {
  // Below the least threshold at which glibc takes a block from the kernel
  // on its own (128 KiB), so that each comes from the heap.
  constexpr size_t kBlock = 64 * 1024;
  std::vector<void*> blocks;
  blocks.reserve(bytes / kBlock + 1);
  for (size_t got = 0; got < bytes; got += kBlock) {
    void* p = std::malloc(kBlock);
    if (!p) break;
    blocks.push_back(p);
  }
  // The newest first: each merges into the heap's free top at once.
  for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
}

}  // namespace platform
