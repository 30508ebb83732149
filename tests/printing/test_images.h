#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "color_management/pixel_image.h"

namespace velmora::testing {

// An 8-bit RGB image whose every pixel differs from its neighbours, so that a misplaced row or
// channel shows.
color_management::PixelImage pattern_rgb(std::uint32_t width, std::uint32_t height);

// `image` as a JPEG (quality 95) or a PNG file's bytes.
std::vector<std::uint8_t> jpeg_of(const color_management::PixelImage& image);
std::vector<std::uint8_t> png_of(const color_management::PixelImage& image);

// A JPEG whose header announces `width` x `height` pixels of RGB (its data is that of a tiny
// image, so only a reader that decodes before checking the size would notice).
std::vector<std::uint8_t> jpeg_header_claiming(std::uint16_t width, std::uint16_t height);

std::string base64_of(const std::vector<std::uint8_t>& bytes);

}  // namespace velmora::testing
