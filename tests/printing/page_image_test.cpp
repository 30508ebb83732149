/*
 * Checks how the bytes of a page are recognised and decoded, and how pixels of several layouts
 * become plain eight-bit ones. The first two tests feed encoded data to decode_page and look at
 * its error, or at the image and its JPEG flag. The last builds images by hand, with 8-bit, 16-bit
 * and float samples, and compares each conversion byte by byte, which fixes rounding and blending
 * as well.
 */
#include "printing/page_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "test_images.h"

namespace velmora::printing {
namespace {

using color_management::PixelImage;
using color_management::Sample;

TEST(PageImage, RefusesWhatIsNoImageOrTooLargeBeforeDecoding) {
  struct Case {
    std::string label;
    std::vector<std::uint8_t> bytes;
    std::string error;
  };
  const std::string text = "just some text, not an image";
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>";
  // SVG is refused with the same words as plain text. The large JPEG claims 12240 × 15840, about
  // 194 million pixels or 582 MB at three bytes each, and must fail on that claim.
  const std::vector<Case> cases = {
      {"text", {text.begin(), text.end()}, "The image format could not be determined"},
      {"empty", {}, "The image format could not be determined"},
      {"a document format", {svg.begin(), svg.end()}, "The image format could not be determined"},
      {"Letter at 1440 dpi", testing::jpeg_header_claiming(12240, 15840), "Memory limit exceeded"},
  };
  for (const auto& c : cases) {
    const auto decoded = decode_page(c.bytes);
    ASSERT_FALSE(decoded.ok()) << c.label;
    EXPECT_EQ(decoded.error(), c.error) << c.label;
  }
}

TEST(PageImage, DecodesPixelsAndTellsEmbeddableJpegs) {
  const PixelImage source = testing::pattern_rgb(40, 30);
  const auto from_png = decode_page(testing::png_of(source));
  ASSERT_TRUE(from_png.ok()) << from_png.error();
  EXPECT_EQ(from_png->image.width, 40u);
  EXPECT_EQ(from_png->image.height, 30u);
  EXPECT_EQ(color_management::layout_name(from_png->image), "Rgb8");
  // PNG is lossless, so the pixels must come back unchanged. JPEG is not, so below only the layout
  // and the flag are compared.
  EXPECT_EQ(from_png->image.pixels, source.pixels);
  EXPECT_FALSE(from_png->is_jpeg);

  const auto from_jpeg = decode_page(testing::jpeg_of(source));
  ASSERT_TRUE(from_jpeg.ok()) << from_jpeg.error();
  EXPECT_EQ(color_management::layout_name(from_jpeg->image), "Rgb8");
  EXPECT_TRUE(from_jpeg->is_jpeg);

  // 3 × 2 pixels of four two-byte samples make 48 bytes. The layout name shows that decoding keeps
  // 16 bits and alpha and does not reduce them.
  PixelImage wide{3, 2, 4, Sample::U16, std::vector<std::uint8_t>(3 * 2 * 4 * 2, 0x80)};
  const auto from_png16 = decode_page(testing::png_of(wide));
  ASSERT_TRUE(from_png16.ok()) << from_png16.error();
  EXPECT_EQ(color_management::layout_name(from_png16->image), "Rgba16");
}

TEST(PixelImage, ConvertsLayoutsToEightBitRgbAndRgbaAndFlattensOntoWhite) {
  struct Case {
    std::string label;
    PixelImage image;
    std::vector<std::uint8_t> rgb, rgba, on_white;
  };
  // An image holds its samples as raw bytes, so these helpers copy the numbers in the machine's
  // own byte order.
  const auto u16 = [](std::vector<std::uint16_t> samples) {
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
  };
  const auto f32 = [](std::vector<float> samples) {
    std::vector<std::uint8_t> bytes(samples.size() * 4);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
  };
  // Values are scaled and rounded to the nearest: 16-bit 32896 is 128 * 257 and gives 128, while
  // 128 is below half a step and gives 0. Float 0.5 is 127.5 and becomes 128. Over white, alpha
  // 128 leaves 255 - 128 = 127 in the channels that were 0, and alpha 0.25 leaves 191.
  const std::vector<Case> cases = {
      {"grey",
       {2, 1, 1, Sample::U8, {10, 200}},
       {10, 10, 10, 200, 200, 200},
       {10, 10, 10, 255, 200, 200, 200, 255},
       {10, 10, 10, 200, 200, 200}},
      {"grey and alpha",
       {1, 1, 2, Sample::U8, {77, 0}},
       {77, 77, 77},
       {77, 77, 77, 0},
       {255, 255, 255}},
      {"RGBA: alpha dropped, colour kept",
       {1, 1, 4, Sample::U8, {1, 2, 3, 0}},
       {1, 2, 3},
       {1, 2, 3, 0},
       {255, 255, 255}},
      {"half-transparent red",
       {1, 1, 4, Sample::U8, {255, 0, 0, 128}},
       {255, 0, 0},
       {255, 0, 0, 128},
       {255, 127, 127}},
      {"16-bit grey, half transparent",
       {1, 1, 2, Sample::U16, u16({0, 32768})},
       {0, 0, 0},
       {0, 0, 0, 128},
       {127, 127, 127}},
      {"16-bit scaled",
       {1, 1, 3, Sample::U16, u16({65535, 32896, 128})},
       {255, 128, 0},
       {255, 128, 0, 255},
       {255, 128, 0}},
      {"float clamped",
       {1, 1, 3, Sample::F32, f32({1.5f, 0.5f, -1.0f})},
       {255, 128, 0},
       {255, 128, 0, 255},
       {255, 128, 0}},
      {"float with alpha",
       {1, 1, 4, Sample::F32, f32({0.0f, 1.0f, 0.0f, 0.25f})},
       {0, 255, 0},
       {0, 255, 0, 64},
       {191, 255, 191}},
  };
  for (const auto& c : cases) {
    // Dropping alpha does not blend: grey 77 with alpha 0 stays 77 here and turns white only
    // through flattened_onto_white.
    EXPECT_EQ(color_management::to_rgb8(c.image), c.rgb) << c.label;
    EXPECT_EQ(color_management::to_rgba8(c.image), c.rgba) << c.label;
    EXPECT_EQ(color_management::to_rgb8(color_management::flattened_onto_white(c.image)),
              c.on_white)
        << c.label;
    auto bgra = c.rgba;
    // Swaps the first and third byte of each pixel and leaves alpha in place: 255, 0, 0, 128
    // becomes 0, 0, 255, 128.
    for (std::size_t i = 0; i < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
    EXPECT_EQ(color_management::to_bgra8(c.image), bgra) << c.label;
    // Only the first case has two pixels, so it alone shows that the rest is cut off.
    EXPECT_EQ(color_management::to_rgba8(color_management::first_pixels(c.image, 1)),
              std::vector<std::uint8_t>(c.rgba.begin(), c.rgba.begin() + 4))
        << c.label;
  }
}

}  // namespace
}  // namespace velmora::printing
