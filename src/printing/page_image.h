#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "color_management/pixel_image.h"
#include "core/result.h"

namespace velmora::printing {

// Decoded pixel data above this many bytes (width x height x bytes per pixel) is refused before
// decoding: it bounds the memory a print can take.
inline constexpr std::size_t kDecodeLimitBytes = 536870912;

struct DecodedPage {
  color_management::PixelImage image;
  bool is_jpeg = false;  // the bytes are a JPEG that decodes to 8-bit grey or RGB
};

// Finds the format from the leading bytes alone and decodes the image. The error is the codec's
// description: "The image format could not be determined", "Memory limit exceeded", ...
core::Result<DecodedPage> decode_page(std::span<const std::uint8_t> bytes);

// 8-bit RGB pixels as a JPEG of that quality without chroma subsampling.
core::Result<std::vector<std::uint8_t>> encode_jpeg(std::span<const std::uint8_t> rgb,
                                                    std::uint32_t width, std::uint32_t height,
                                                    int quality);

}  // namespace velmora::printing
