#pragma once

#include <string>
#include <string_view>

namespace velmora::core {

bool is_valid_utf8(std::string_view text);

// The text with every byte that does not start a well-formed UTF-8 sequence replaced by U+FFFD, so
// that names and paths from outside can always go into JSON.
std::string utf8_lossy(std::string_view text);

// The longest start of `text` of at most `max_bytes` bytes that does not end inside a UTF-8
// sequence, so that an excerpt of well-formed text stays well-formed.
std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes);

}  // namespace velmora::core
