/*
 * Makes image data for the printing tests: a computed RGB pattern, its encoding as JPEG or PNG,
 * and a JPEG whose header states a false size. The last is built from the first two by patching
 * the encoded bytes. Encoding failures are thrown as exceptions.
 */
#include "test_images.h"

#include <vips/vips.h>

#include <stdexcept>

#include "core/base64.h"
#include "printing/page_image.h"

namespace velmora::testing {

color_management::PixelImage pattern_rgb(std::uint32_t width, std::uint32_t height) {
  color_management::PixelImage image{width, height, 3, color_management::Sample::U8, {}};
  // Widened before multiplying, so large sizes do not wrap at 32 bits.
  image.pixels.resize(std::size_t{width} * height * 3);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = image.pixels.data() + (std::size_t{y} * width + x) * 3;
      // The casts keep the low eight bits: x = 40, y = 3 gives 283, stored as 27. Red moves by 7
      // per column and green by 5 per row, so adjacent pixels differ even across a wrap.
      p[0] = static_cast<std::uint8_t>(x * 7 + y);
      p[1] = static_cast<std::uint8_t>(y * 5 + x / 3);
      p[2] = static_cast<std::uint8_t>((x ^ y) * 3);
    }
  }
  return image;
}

std::vector<std::uint8_t> jpeg_of(const color_management::PixelImage& image) {
  auto jpeg =
      printing::encode_jpeg(color_management::to_rgb8(image), image.width, image.height, 95);
  if (!jpeg) throw std::runtime_error(jpeg.error());
  return *jpeg;
}

std::vector<std::uint8_t> png_of(const color_management::PixelImage& image) {
  if (VIPS_INIT("velmora-test") != 0) throw std::runtime_error(vips_error_buffer());
  const auto format =
      image.sample == color_management::Sample::U16 ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR;
  // libvips refers to these pixels without copying them, so the image must stay alive until the
  // save below is done.
  VipsImage* in = vips_image_new_from_memory(
      image.pixels.data(), image.pixels.size(), static_cast<int>(image.width),
      static_cast<int>(image.height), image.channels, format);
  if (in == nullptr) throw std::runtime_error(vips_error_buffer());
  void* buffer = nullptr;
  std::size_t size = 0;
  const int depth = image.sample == color_management::Sample::U16 ? 16 : 8;
  const int failed = vips_pngsave_buffer(in, &buffer, &size, "bitdepth", depth, nullptr);
  // Released before the result is checked, so a failed save does not leak it.
  g_object_unref(in);
  if (failed != 0) throw std::runtime_error(vips_error_buffer());
  std::vector<std::uint8_t> png(static_cast<std::uint8_t*>(buffer),
                                static_cast<std::uint8_t*>(buffer) + size);
  g_free(buffer);
  return png;
}

std::vector<std::uint8_t> jpeg_header_claiming(std::uint16_t width, std::uint16_t height) {
  auto jpeg = jpeg_of(pattern_rgb(16, 16));
  for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // start of frame, baseline
      // After the two marker bytes come a two-byte length and one precision byte, then height
      // before width, high byte first. A width of 40000 is written as 9C 40.
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<std::uint8_t>(height & 0xFF);
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<std::uint8_t>(width & 0xFF);
      return jpeg;
    }
  }
  throw std::runtime_error("no baseline frame header in the JPEG");
}

std::string base64_of(const std::vector<std::uint8_t>& bytes) {
  return core::base64::encode(bytes);
}

}  // namespace velmora::testing
