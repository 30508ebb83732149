#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/result.h"
#include "image_codec/image_format.h"

namespace velmora::photo_db {

// Pixels of the thumbnail's longer side, also for smaller photos.
inline constexpr int THUMBNAIL_LONG_SIDE = 1500;
inline constexpr int THUMBNAIL_JPEG_QUALITY = 85;
// The largest decoded pixel buffer a photo may need.
inline constexpr std::uint64_t DECODE_LIMIT_BYTES = 536'870'912;

using image_codec::detect_format;
using image_codec::ImageFormat;

// The thumbnail's size for an upright photo of w × h pixels: the longer side THUMBNAIL_LONG_SIDE,
// the shorter one scaled in 32-bit float, truncated and at least 1.
std::pair<int, int> thumbnail_size(int width, int height);

struct Thumbnail {
  int width = 0;  // the upright photo's size, after its orientation tag is applied
  int height = 0;
  std::vector<std::uint8_t> jpeg;
};

// Decodes the photo, reduced while it decodes where the format allows, and encodes its upright
// thumbnail as 8-bit RGB JPEG without metadata, transparent areas on white. The error is the
// codec's text for this photo alone, on one line: unknown format, over the decoding limit,
// damaged data.
core::Result<Thumbnail> make_thumbnail(std::span<const std::uint8_t> data);

}  // namespace velmora::photo_db
