#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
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

// The page's size and layout, and its pixels unless they were left undecoded.
struct LoadedPage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string layout;    // as color_management::layout_name gives it
  bool is_jpeg = false;  // as in DecodedPage
  std::optional<color_management::PixelImage> image;
};

// Finds the format from the leading bytes alone and decodes the image. The error is the codec's
// description: "The image format could not be determined", "Memory limit exceeded", ...
core::Result<DecodedPage> decode_page(std::span<const std::uint8_t> bytes);

// As decode_page, with the same checks and errors, but a JPEG that can stand in for its pixels
// is left undecoded unless `decode_jpeg`: its header gives its size and layout.
core::Result<LoadedPage> load_page(std::span<const std::uint8_t> bytes, bool decode_jpeg);

// The first `count` pixels of the top row (fewer when it is shorter), decoding no more of the
// image than the rows they lie in.
core::Result<color_management::PixelImage> decode_first_pixels(std::span<const std::uint8_t> bytes,
                                                               std::uint32_t count);

// 8-bit RGB pixels as a JPEG of that quality without chroma subsampling.
core::Result<std::vector<std::uint8_t>> encode_jpeg(std::span<const std::uint8_t> rgb,
                                                    std::uint32_t width, std::uint32_t height,
                                                    int quality);

}  // namespace velmora::printing
