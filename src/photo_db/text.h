#pragma once

#include <string>
#include <string_view>

namespace velmora::photo_db {

bool is_valid_utf8(std::string_view text);

// The text with every byte sequence that is not UTF-8 replaced by U+FFFD.
std::string utf8_lossy(std::string_view text);

// ASCII letters lower-cased; other bytes unchanged.
std::string ascii_lower(std::string_view text);

}  // namespace velmora::photo_db
