/*
 * Checks make_thumbnail from a photo's bytes to the finished JPEG: size, uprightness, metadata,
 * colour form and the refusal of images too large to decode. Photos are generated in memory; where
 * a thumbnail comes back, its JPEG is decoded again or searched as raw bytes. The width and height
 * in the result are those of the upright photo, not of the thumbnail, so the two are compared
 * separately. Colours get a tolerance because JPEG is lossy.
 */
#include <gtest/gtest.h>

#include "photo_db/image_codec.h"
#include "photo_db/support.h"

namespace velmora::photo_db::test {
namespace {

TEST(Thumbnail, HasTheLongSideAt1500AndTheShortSideScaled) {
  struct Case {
    int width, height, thumb_width, thumb_height;
  };
  // The short side is cut to a whole pixel but stays at least 1: 1080 * 1500 / 1920 = 843.75 gives
  // 843, while 3 * 1500 / 5000 = 0.9 gives 1. Smaller photos are enlarged.
  const std::vector<Case> cases = {
      {4000, 3000, 1500, 1125}, {3000, 4000, 1125, 1500}, {1920, 1080, 1500, 843},
      {800, 600, 1500, 1125},   {1000, 1000, 1500, 1500}, {1500, 1000, 1500, 1000},
      {5000, 3, 1500, 1},       {2, 3000, 1, 1500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(thumbnail_size(c.width, c.height), std::pair(c.thumb_width, c.thumb_height));
    auto thumbnail = make_thumbnail(solid_image(".png", c.width, c.height, {40, 80, 120}));
    ASSERT_TRUE(thumbnail) << thumbnail.error();
    EXPECT_EQ(thumbnail->width, c.width);
    EXPECT_EQ(thumbnail->height, c.height);
    const auto decoded = decode(thumbnail->jpeg);
    EXPECT_EQ(decoded.width, c.thumb_width);
    EXPECT_EQ(decoded.height, c.thumb_height);
    expect_near_colour(decoded.pixel_at_fraction(0.5, 0.5), {40, 80, 120}, 3);
  }
}

TEST(Thumbnail, IsUprightForEveryOrientationTag) {
  const std::array<double, 3> red = {220, 20, 20}, blue = {20, 20, 220};
  struct Case {
    int orientation;
    int width, height;                    // of the upright photo
    std::array<double, 3> first, second;  // the colours at the start and end of its long side
  };
  // Tags 5 to 8 swap the axes, so the stored 80x40 becomes 40x80. With tag 6 a quarter turn
  // clockwise brings the stored left edge to the top, so red comes first; tag 4 mirrors top to
  // bottom, which leaves red on the left as with tag 1.
  const std::vector<Case> cases = {
      {1, 80, 40, red, blue}, {2, 80, 40, blue, red}, {3, 80, 40, blue, red},
      {4, 80, 40, red, blue}, {5, 40, 80, red, blue}, {6, 40, 80, red, blue},
      {7, 40, 80, blue, red}, {8, 40, 80, blue, red},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("orientation " + std::to_string(c.orientation));
    const Bytes photo = split_jpeg(80, 40, red, blue, c.orientation);
    auto thumbnail = make_thumbnail(photo);
    ASSERT_TRUE(thumbnail) << thumbnail.error();
    EXPECT_EQ(thumbnail->width, c.width);
    EXPECT_EQ(thumbnail->height, c.height);
    const auto decoded = decode(thumbnail->jpeg);
    const auto [tw, th] = thumbnail_size(c.width, c.height);
    EXPECT_EQ(decoded.width, tw);
    EXPECT_EQ(decoded.height, th);
    const bool landscape = c.width > c.height;
    // Samples a tenth in from each end of the long side, well clear of the seam in the middle.
    expect_near_colour(decoded.pixel_at_fraction(landscape ? 0.1 : 0.5, landscape ? 0.5 : 0.1),
                       c.first, 40);
    expect_near_colour(decoded.pixel_at_fraction(landscape ? 0.9 : 0.5, landscape ? 0.5 : 0.9),
                       c.second, 40);
  }
}

TEST(Thumbnail, CarriesNoMetadata) {
  auto thumbnail = make_thumbnail(split_jpeg(80, 40, {0, 0, 0}, {255, 255, 255}, 6));
  ASSERT_TRUE(thumbnail);
  // Built from iterators, so zero bytes do not end the string and the search covers the whole
  // JPEG. The source is tagged 6 so that it has EXIF data to lose.
  const std::string bytes(thumbnail->jpeg.begin(), thumbnail->jpeg.end());
  EXPECT_EQ(bytes.find("Exif"), std::string::npos);
  EXPECT_EQ(bytes.find("ICC_PROFILE"), std::string::npos);
}

TEST(Thumbnail, IsEightBitRgbWithTransparencyOnWhite) {
  struct Case {
    std::string label;
    Bytes photo;
    std::array<double, 2> at;
    std::array<double, 3> expected;
  };
  // A 16-bit value is 257 times its 8-bit one, so 51400, 25700 and 12850 come down to 200, 100 and
  // 50. Zero ink in CMYK is bare paper, hence white.
  std::vector<Case> cases = {
      {"grey spread to three channels",
       solid_image(".png", 30, 20, {100}),
       {0.5, 0.5},
       {100, 100, 100}},
      {"transparent grey", solid_image(".png", 30, 20, {60, 0}), {0.5, 0.5}, {255, 255, 255}},
      {"16-bit reduced", deep_png(30, 20, {51400, 25700, 12850}), {0.5, 0.5}, {200, 100, 50}},
      {"CMYK converted", cmyk_jpeg(30, 20, {0, 0, 0, 0}), {0.5, 0.5}, {255, 255, 255}},
  };
  for (const std::string suffix : {".png", ".webp", ".tif", ".bmp"}) {
    // The transparent half hides a dark red that must not show through.
    const Bytes photo = half_transparent_image(suffix, 120, 40, {120, 0, 0}, {30, 30, 200});
    cases.push_back({suffix + " transparent half", photo, {0.1, 0.5}, {255, 255, 255}});
    cases.push_back({suffix + " opaque half", photo, {0.9, 0.5}, {30, 30, 200}});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto thumbnail = make_thumbnail(c.photo);
    ASSERT_TRUE(thumbnail) << thumbnail.error();
    const auto decoded = decode(thumbnail->jpeg);
    EXPECT_EQ(decoded.bands, 3);
    expect_near_colour(decoded.pixel_at_fraction(c.at[0], c.at[1]), c.expected, 6);
  }
}

// A JPEG whose frame header claims width × height, followed by too little data for them.
Bytes jpeg_claiming(int width, int height, bool grey) {
  Bytes bytes = grey ? solid_image(".jpg", 16, 16, {128}) : solid_image(".jpg", 16, 16, {1, 2, 3});
  // The bound keeps i + 8, the last byte written, inside the buffer.
  for (std::size_t i = 0; i + 9 < bytes.size(); ++i) {
    // FF C0 marks the baseline frame header. Two length bytes and one precision byte follow, then
    // height before width, high byte first: a width of 20000 becomes 4E 20.
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
      bytes[i + 5] = static_cast<std::uint8_t>(height >> 8);
      bytes[i + 6] = static_cast<std::uint8_t>(height & 0xFF);
      bytes[i + 7] = static_cast<std::uint8_t>(width >> 8);
      bytes[i + 8] = static_cast<std::uint8_t>(width & 0xFF);
      return bytes;
    }
  }
  ADD_FAILURE() << "no frame header";
  return bytes;
}

TEST(Thumbnail, DecodingLimitIsCheckedFromTheHeader) {
  // The need is width * height * channels: 20000 * 10000 * 3 = 600000000. In grey, 16384 * 32768
  // is exactly the limit of 536870912, and one more column adds 32768.
  struct Case {
    int width, height;
    bool grey;
    std::string bytes;  // what the decoded pixels would need
  };
  // Only the headers claim these sizes: decoding would fail differently, or take long.
  const std::vector<Case> cases = {
      {20000, 10000, false, "600000000"},
      {16385, 32768, true, "536903680"},  // one column over the limit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    auto over = make_thumbnail(jpeg_claiming(c.width, c.height, c.grey));
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), "the image of " + std::to_string(c.width) + "x" +
                                std::to_string(c.height) + " pixels needs " + c.bytes +
                                " bytes decoded, more than the limit of 536870912");
  }
}

}  // namespace
}  // namespace velmora::photo_db::test
