/*
 * Converts images of one to four channels into packed 8-bit RGB, RGBA or BGRA, and can flatten
 * them onto white or cut out their leading pixels. The conversions to bytes split by sample type:
 * 8-bit images are moved byte by byte, while 16-bit and float ones go through a reader that scales
 * each sample. Flattening works in fractions instead, so its blend is rounded once, at the end.
 * The loops trust width, height and channels and do not check the buffer's length, so the buffer
 * must hold that many samples.
 */
#include "color_management/pixel_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace velmora::color_management {
namespace {

// Reads one sample as a byte. The index counts samples, not bytes, so the wider cases multiply it
// by their size; memcpy is used because a position in a byte buffer need not be aligned for a
// wider type.
std::uint8_t sample_at(const PixelImage& image, std::size_t index) {
  switch (image.sample) {
    case Sample::U8:
      return image.pixels[index];
    case Sample::U16: {
      std::uint16_t value;
      std::memcpy(&value, image.pixels.data() + index * 2, 2);
      // Rounds to the nearest step, since 65535 is 255 times 257: 128 gives 0, 129 gives 1 and
      // 65535 gives 255.
      return static_cast<std::uint8_t>((value + 128u) / 257u);
    }
    case Sample::F32: {
      float value;
      std::memcpy(&value, image.pixels.data() + index * 4, 4);
      if (!(value > 0.0f)) return 0;  // also NaN
      // Values above 1 are held at full scale, so the product fits a byte; 0.5 becomes 127.5 and
      // rounds to 128.
      return static_cast<std::uint8_t>(std::lround(std::min(value, 1.0f) * 255.0f));
    }
  }
  return 0;
}

// A sample as a fraction of full scale, 0..1.
float fraction_at(const PixelImage& image, std::size_t index) {
  switch (image.sample) {
    case Sample::U8:
      return image.pixels[index] / 255.0f;
    case Sample::U16: {
      std::uint16_t value;
      std::memcpy(&value, image.pixels.data() + index * 2, 2);
      return value / 65535.0f;
    }
    case Sample::F32: {
      float value;
      std::memcpy(&value, image.pixels.data() + index * 4, 4);
      return value > 0.0f ? std::min(value, 1.0f) : 0.0f;  // also NaN
    }
  }
  return 0.0f;
}

// 8-bit samples need no scaling: the common case of a page, kept to plain byte moves. `red` is
// where the red byte goes (0, or 2 for B, G, R order).
std::vector<std::uint8_t> convert_u8(const PixelImage& image, int out_channels, int red = 0) {
  // Widened before multiplying, so that the product is not formed in 32 bits: 70000 by 70000
  // pixels is already more than those can count.
  const std::size_t count = std::size_t{image.width} * image.height;
  std::vector<std::uint8_t> out(count * static_cast<std::size_t>(out_channels));
  const auto in_channels = static_cast<std::size_t>(image.channels);
  const bool grey = image.channels <= 2;
  const bool alpha = image.channels == 2 || image.channels == 4;
  const std::uint8_t* from = image.pixels.data();
  std::uint8_t* to = out.data();
  for (std::size_t pixel = 0; pixel < count; ++pixel, from += in_channels, to += out_channels) {
    to[red] = from[0];
    to[1] = from[grey ? 0 : 1];
    // With `red` at 2 this index is 0, so red and blue trade places while green stays at 1; grey
    // input puts its one value in all three.
    to[2 - red] = from[grey ? 0 : 2];
    if (out_channels == 4) to[3] = alpha ? from[in_channels - 1] : 255;
  }
  return out;
}

// Writes `out_channels` (3 or 4) bytes a pixel.
std::vector<std::uint8_t> convert(const PixelImage& image, int out_channels) {
  if (image.sample == Sample::U8) return convert_u8(image, out_channels);
  const std::size_t count = std::size_t{image.width} * image.height;
  std::vector<std::uint8_t> out(count * static_cast<std::size_t>(out_channels));
  const bool grey = image.channels <= 2;
  const bool alpha = image.channels == 2 || image.channels == 4;
  const auto in_channels = static_cast<std::size_t>(image.channels);
  for (std::size_t pixel = 0; pixel < count; ++pixel) {
    const std::size_t in = pixel * in_channels;
    std::uint8_t* to = out.data() + pixel * static_cast<std::size_t>(out_channels);
    to[0] = sample_at(image, in);
    to[1] = grey ? to[0] : sample_at(image, in + 1);
    to[2] = grey ? to[0] : sample_at(image, in + 2);
    if (out_channels == 4) to[3] = alpha ? sample_at(image, in + in_channels - 1) : 255;
  }
  return out;
}

}  // namespace

std::size_t bytes_per_sample(Sample sample) {
  switch (sample) {
    case Sample::U8:
      return 1;
    case Sample::U16:
      return 2;
    case Sample::F32:
      return 4;
  }
  return 1;
}

std::string layout_name(const PixelImage& image) {
  static constexpr const char* kChannels[] = {"L", "La", "Rgb", "Rgba"};
  // Clamped so that a channel count outside 1 to 4 still indexes the table: 0 is named like 1, and
  // 7 like 4.
  const int index = std::clamp(image.channels, 1, 4) - 1;
  const char* depth = image.sample == Sample::U8 ? "8" : image.sample == Sample::U16 ? "16" : "32F";
  return std::string(kChannels[index]) + depth;
}

std::vector<std::uint8_t> to_rgb8(const PixelImage& image) {
  if (image.channels == 3 && image.sample == Sample::U8) return image.pixels;
  return convert(image, 3);
}

PixelImage flattened_onto_white(PixelImage image) {
  if (image.channels != 2 && image.channels != 4) return image;
  const std::size_t count = std::size_t{image.width} * image.height;
  const auto in_channels = static_cast<std::size_t>(image.channels);
  const bool grey = image.channels == 2;
  std::vector<std::uint8_t> rgb(count * 3);
  for (std::size_t pixel = 0; pixel < count; ++pixel) {
    const std::size_t in = pixel * in_channels;
    const float alpha = fraction_at(image, in + in_channels - 1);
    for (std::size_t c = 0; c < 3; ++c) {
      const float colour = fraction_at(image, in + (grey ? 0 : c));
      // Both inputs lie in 0..1, so the result does too and fits a byte. Black with an 8-bit alpha
      // of 128 gives 1 - 128/255, about 0.498, which is stored as 127.
      const float on_white = colour * alpha + (1.0f - alpha);
      rgb[pixel * 3 + c] = static_cast<std::uint8_t>(std::lround(on_white * 255.0f));
    }
  }
  return {image.width, image.height, 3, Sample::U8, std::move(rgb)};
}

std::vector<std::uint8_t> to_rgba8(const PixelImage& image) {
  if (image.channels == 4 && image.sample == Sample::U8) return image.pixels;
  return convert(image, 4);
}

std::vector<std::uint8_t> to_bgra8(const PixelImage& image) {
  if (image.sample == Sample::U8) return convert_u8(image, 4, 2);
  std::vector<std::uint8_t> pixels = convert(image, 4);
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
  return pixels;
}

PixelImage first_pixels(const PixelImage& image, std::size_t count) {
  // Rows have no padding, so a prefix of the buffer is a run of pixels that may cross row ends: 4
  // pixels of a 3 by 2 image are the first row and one pixel of the second.
  count = std::min(count, std::size_t{image.width} * image.height);
  const std::size_t bytes =
      count * static_cast<std::size_t>(image.channels) * bytes_per_sample(image.sample);
  // An empty result is 0 by 0, not 0 by 1.
  return {static_cast<std::uint32_t>(count), count > 0 ? 1u : 0u, image.channels, image.sample,
          std::vector<std::uint8_t>(image.pixels.begin(),
                                    image.pixels.begin() + static_cast<std::ptrdiff_t>(bytes))};
}

}  // namespace velmora::color_management
