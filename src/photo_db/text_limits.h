#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "photo_db/errors.h"

namespace velmora::photo_db {

// The longest text the library stores for a name: as long as a file name can be.
inline constexpr std::size_t MAX_STORED_TEXT_BYTES = 255;

// `text` cut to at most MAX_STORED_TEXT_BYTES bytes, never inside a UTF-8 sequence: for names
// taken from files, which are kept whatever their length.
std::string capped_text(std::string_view text);

// Refuses a text longer than MAX_STORED_TEXT_BYTES, naming the field: for names the user types.
DbStatus require_short(std::string_view field, std::string_view text);

}  // namespace velmora::photo_db
