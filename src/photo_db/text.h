#pragma once

#include <string>
#include <string_view>

namespace velmora::photo_db {

// ASCII letters lower-cased; other bytes unchanged.
std::string ascii_lower(std::string_view text);

}  // namespace velmora::photo_db
