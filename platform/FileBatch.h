#pragma once
// Opens and reads many files of one folder with few system calls: through an
// io_uring where the kernel offers one, with plain calls otherwise. Where
// every system call pays for the processor's speculation mitigations, four
// calls per file (open, fstat, read, close) cost more than the reading.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include <sys/types.h>

namespace platform {

// Reads exactly n bytes at offset at, through short reads and signals; false
// at the end of the file (errno 0) or on an error (errno tells it).
bool preadFully(int fd, char* buf, size_t n, off_t at);

class FileBatch {
 public:
  enum class Mode { Best, PlainCalls };
  explicit FileBatch(Mode mode = Mode::Best);
  ~FileBatch();
  FileBatch(const FileBatch&) = delete;
  FileBatch& operator=(const FileBatch&) = delete;

  // True when reads go through an io_uring.
  bool batched() const;

  struct Item {
    const char* name = nullptr;  // in the folder; never followed when a link
    // The file as the walk saw it: a descriptor on another file, or on this
    // one changed since, is never read (another process may have swapped,
    // edited or mounted over it in between).
    uint64_t size = 0;
    dev_t device = 0;
    ino_t inode = 0;
    int64_t modifiedNanos = 0;
    int64_t changedNanos = 0;
    // The first `headLength` bytes go to head; when tailLength > 0 the last
    // tailLength bytes of `size` go to tail.
    char* head = nullptr;
    size_t headLength = 0;
    char* tail = nullptr;
    size_t tailLength = 0;
    bool ok = false;  // out: the file the walk saw, and every byte asked for was read
    // out: why not ok, an errno value; 0 when the item was no longer the
    // file the walk saw or ended before `size` (it changed since the walk).
    int error = 0;
    std::optional<double> creationSeconds;  // out: its birth time, when ok and known
  };
  // Reads the items of the open folder dir. Only the files the walk saw are
  // read: the type and identity are checked on the open descriptor before
  // any read, so nothing put in an item's place (a FIFO, a device, another
  // file) is ever read.
  void read(int dir, std::span<Item> items);

 private:
  struct Ring;
  void makeRing() const;
  mutable bool wantRing_;
  mutable std::unique_ptr<Ring> ring_;
};

}  // namespace platform
