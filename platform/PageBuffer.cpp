/*
 * Owns one private anonymous mapping: the constructor maps it, the destructor unmaps it, and a
 * move leaves the source with null and 0, so a mapping is released once.
 */
#include "platform/PageBuffer.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace platform {

PageBuffer::PageBuffer(size_t size) : size_(size) {
  // mmap refuses a length of 0; an empty buffer keeps data_ null and unmaps nothing.
  if (size == 0) return;
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<char*>(p);
}

PageBuffer::~PageBuffer() {
  if (data_) munmap(data_, size_);
}

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept {
  if (this != &other) {
    if (data_) munmap(data_, size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

}  // namespace platform
