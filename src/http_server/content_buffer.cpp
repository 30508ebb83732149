#include "http_server/content_buffer.h"

#include <sys/mman.h>

#include <cstring>
#include <utility>

namespace velmora::http_server {

ContentBuffer::ContentBuffer(ContentBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

ContentBuffer& ContentBuffer::operator=(ContentBuffer&& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
  return *this;
}

ContentBuffer::~ContentBuffer() {
  if (data_ != nullptr) ::munmap(data_, capacity_);
}

bool ContentBuffer::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return true;
  void* memory = data_ == nullptr ? ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                  : ::mremap(data_, capacity_, capacity, MREMAP_MAYMOVE);
  if (memory == MAP_FAILED) return false;
  data_ = static_cast<char*>(memory);
  capacity_ = capacity;
  return true;
}

bool ContentBuffer::append(const char* data, std::size_t length) {
  if (size_ + length > capacity_ && !reserve(std::max(2 * capacity_, size_ + length))) {
    return false;
  }
  std::memcpy(data_ + size_, data, length);
  size_ += length;
  return true;
}

}  // namespace velmora::http_server
