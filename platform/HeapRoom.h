#pragma once
// Room made ahead in the calling thread's heap.
#include <cstddef>
#include <vector>

namespace platform {

// glibc grows the heap of a thread other than the main one a page at a time,
// each step a system call that takes the process's memory lock; a hundred
// thousand small allocations in a row then cost more in the kernel than in
// the allocator. Taking `bytes` in large blocks and giving them straight
// back leaves the heap that far ready: what follows grows into it with no
// system call. Only a hint: nothing stays allocated, and with another
// allocator it costs a few allocations and nothing else.
// Without a TrimHold alive, glibc hands the heap's freed top straight back
// to the system, a page at a time as frees come, each page its own system
// call and a flush of every core's page tables.
void makeHeapRoom(size_t bytes);

// Holds glibc's heap trimming off while it lives (the holds of two scans may
// overlap; the last to go puts the threshold back). A malloc_trim after it
// gives back what was freed meanwhile.
class TrimHold {
 public:
  TrimHold();
  ~TrimHold();
  TrimHold(const TrimHold&) = delete;
  TrimHold& operator=(const TrimHold&) = delete;
};

// Gives the whole pages inside [begin, end) back to the system, keeping the
// address range: what is read there afterwards is zero. For the unused tail
// of an array that shrinks, without moving what is left into a new one.
void givePagesBack(const void* begin, const void* end);

// The same room with its pages made present first, for one thread that is
// about to make many small allocations in a row: each first touch of a page
// is a fault, and on one thread they come one after another. The caller
// touches blocks() (on as many threads as it likes), then giveBack() frees
// them into the heap, which keeps their pages until the room is destroyed
// (glibc would otherwise hand back at once what it got back at once).
class HeapRoom {
 public:
  static constexpr size_t kBlock = 64 * 1024;
  explicit HeapRoom(size_t bytes);
  ~HeapRoom();
  HeapRoom(const HeapRoom&) = delete;
  HeapRoom& operator=(const HeapRoom&) = delete;

  const std::vector<char*>& blocks() const { return blocks_; }
  // Writes a byte to every page of the blocks numbered [from, to).
  void touch(size_t from, size_t to) const;
  void giveBack();

 private:
  TrimHold hold_;  // its blocks stay in the heap once given back
  std::vector<char*> blocks_;
};

}  // namespace platform
