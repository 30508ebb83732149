#pragma once

#include <string>
#include <string_view>

namespace velmora::core {

bool is_valid_utf8(std::string_view text);

// The text with every byte that does not start a well-formed UTF-8 sequence replaced by U+FFFD, so
// that names and paths from outside can always go into JSON.
std::string utf8_lossy(std::string_view text);

}  // namespace velmora::core
