// The excerpt of a text: a start of it no longer than asked that never ends inside a UTF-8
// sequence of well-formed text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t max_bytes = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto excerpt = velmora::core::utf8_prefix(text, max_bytes);
  if (excerpt.data() != text.data() || excerpt.size() > max_bytes) std::abort();
  if (text.size() <= max_bytes && excerpt.size() != text.size()) std::abort();
  if (velmora::core::is_valid_utf8(text)) {
    if (!velmora::core::is_valid_utf8(excerpt)) std::abort();
    if (text.size() > max_bytes && excerpt.size() + 3 < max_bytes) std::abort();
  }
  return 0;
}
