#pragma once
// Memory straight from the kernel: zero-filled, counted only once touched,
// and handed back whole when released. Scan workers' large buffers live
// here: freed through malloc they would stay in the process (freeing a large
// block raises the allocator's threshold for using the kernel directly).
#include <cstddef>

namespace platform {

class PageBuffer {
 public:
  explicit PageBuffer(size_t size);
  ~PageBuffer();
  PageBuffer(PageBuffer&& other) noexcept;
  PageBuffer& operator=(PageBuffer&& other) noexcept;
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;

  char* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace platform
