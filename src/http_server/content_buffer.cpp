#include "http_server/content_buffer.h"

#include <sys/mman.h>

#include <cstring>
#include <utility>

namespace velmora::http_server {
namespace {

// A part of some megabytes goes in huge pages: on this kind of virtual machine a fault per 4 KiB
// page cost more than the rest of the upload (about 90 ms for 20 MiB, against 10 ms in huge
// pages). A length in whole huge pages lets the system place the mapping on their boundary; only
// the pages written become resident, so a part takes at most one huge page more than its bytes.
constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;

std::size_t mapped_length(std::size_t capacity) {
  if (capacity < HUGE_PAGE) return capacity;
  return (capacity + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
}

void prefer_huge_pages(void* memory, std::size_t length) {
  // Advice only: without huge pages the buffer works the same, more slowly.
  if (length >= HUGE_PAGE) static_cast<void>(::madvise(memory, length, MADV_HUGEPAGE));
}

}  // namespace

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
  const std::size_t length = mapped_length(capacity);
  void* memory = data_ == nullptr ? ::mmap(nullptr, length, PROT_READ | PROT_WRITE,
                                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                  : ::mremap(data_, capacity_, length, MREMAP_MAYMOVE);
  if (memory == MAP_FAILED) return false;
  prefer_huge_pages(memory, length);
  data_ = static_cast<char*>(memory);
  capacity_ = length;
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
