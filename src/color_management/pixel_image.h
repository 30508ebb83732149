#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::color_management {

// How one channel of a pixel is stored.
enum class Sample { U8, U16, F32 };

// A decoded image: 1 (grey), 2 (grey, alpha), 3 (RGB) or 4 (RGBA) channels per pixel, rows top to
// bottom with nothing between them, samples in the machine's byte order.
struct PixelImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 3;
  Sample sample = Sample::U8;
  std::vector<std::uint8_t> pixels;
};

std::size_t bytes_per_sample(Sample sample);

// A short name of the layout for diagnostics: "L8", "La16", "Rgb8", "Rgba32F", ...
std::string layout_name(const PixelImage& image);

// 8-bit RGB, three bytes a pixel: alpha is dropped without compositing, grey is repeated on all
// three channels, 16-bit and floating-point samples are scaled to 0..255.
std::vector<std::uint8_t> to_rgb8(const PixelImage& image);

// The image as it looks on white paper: with alpha, every pixel composited over white into 8-bit
// RGB (grey repeated on the three channels); without alpha, the image unchanged.
PixelImage flattened_onto_white(PixelImage image);

// 8-bit RGBA, four bytes a pixel; an image without alpha gets 255.
std::vector<std::uint8_t> to_rgba8(const PixelImage& image);

// The same four bytes a pixel in B, G, R, A order, made in one pass.
std::vector<std::uint8_t> to_bgra8(const PixelImage& image);

// The image's first `count` pixels (fewer when it has fewer), as an image one row high.
PixelImage first_pixels(const PixelImage& image, std::size_t count);

}  // namespace velmora::color_management
