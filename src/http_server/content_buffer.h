#pragma once

#include <cstddef>
#include <string_view>

namespace velmora::http_server {

// The bytes of one upload part, in memory mapped for it alone: the allocator would keep a freed
// buffer of 20 MiB for its thread and the next upload on another thread would take a second one;
// here the memory goes back to the system as soon as the part is done.
class ContentBuffer {
 public:
  ContentBuffer() = default;
  ContentBuffer(ContentBuffer&& other) noexcept;
  ContentBuffer& operator=(ContentBuffer&& other) noexcept;
  ContentBuffer(const ContentBuffer&) = delete;
  ContentBuffer& operator=(const ContentBuffer&) = delete;
  ~ContentBuffer();

  // False when the memory cannot be had; the content is then unchanged.
  bool reserve(std::size_t capacity);
  bool append(const char* data, std::size_t length);

  std::size_t size() const { return size_; }
  std::string_view view() const { return {data_, size_}; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace velmora::http_server
