#pragma once
// Room made ahead in the calling thread's heap.
#include <cstddef>

namespace platform {

// glibc grows the heap of a thread other than the main one a page at a time,
// each step a system call that takes the process's memory lock; a hundred
// thousand small allocations in a row then cost more in the kernel than in
// the allocator. Taking `bytes` in large blocks and giving them straight
// back leaves the heap that far ready: what follows grows into it with no
// system call. Only a hint: nothing stays allocated, and with another
// allocator it costs a few allocations and nothing else.
void makeHeapRoom(size_t bytes);

}  // namespace platform
