#pragma once

#include <cstddef>
#include <string_view>

namespace velmora::http_server {

// Enough leading bytes to tell every photo format the library takes.
inline constexpr std::size_t PHOTO_SIGNATURE_BYTES = 12;

// The leading bytes of a file begin a JPEG, PNG, GIF, BMP, WebP or TIFF file.
bool starts_like_photo(std::string_view leading);

}  // namespace velmora::http_server
