/*
 * Posts broken and whole photos to a running server and checks the answer, the upload folder, the
 * registry and the events. The inputs are built here: a JPEG encoded by libvips from noise, then
 * cut or given a false size, and PNG chunks put together by hand with correct checksums. Each
 * broken case gets a fresh ServerFixture, so its counts start at zero; the closing test sends
 * intact photos, so that refusing everything would not pass.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vips/vips8>

#include "http_support.h"
#include "image_codec/vips_session.h"

namespace velmora::http_server {
namespace {

using testing::ServerFixture;
using vips::VImage;

// A noisy colour JPEG, so that its scan data is long enough to be cut in the middle.
std::string noisy_jpeg(int width, int height) {
  image_codec::begin_operation();
  const VImage noise = VImage::gaussnoise(width, height, VImage::option()->set("sigma", 60.0));
  // Three bands out of one noise image: the flips make them differ, which gives colour. The cast
  // clips values to 0..255, and the copy only labels the bands as sRGB.
  const VImage rgb = VImage::bandjoin({noise, noise.flip(VIPS_DIRECTION_HORIZONTAL),
                                       noise.flip(VIPS_DIRECTION_VERTICAL)})
                         .cast(VIPS_FORMAT_UCHAR)
                         .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
  VipsBlob* blob = rgb.jpegsave_buffer(VImage::option()->set("Q", 90));
  std::string bytes(static_cast<const char*>(VIPS_AREA(blob)->data), VIPS_AREA(blob)->length);
  // The blob belongs to the caller, and its bytes were copied into the string before this release.
  vips_area_unref(VIPS_AREA(blob));
  return bytes;
}

void put_u16(std::string& bytes, std::size_t at, std::uint16_t value) {
  // High byte first, as JPEG stores it: 65500 is written as FF DC.
  bytes[at] = static_cast<char>(value >> 8);
  bytes[at + 1] = static_cast<char>(value & 0xFF);
}

// The JPEG with the size in its frame header replaced.
std::string with_frame_size(std::string jpeg, std::uint16_t width, std::uint16_t height) {
  const std::size_t sof = jpeg.find("\xFF\xC0");
  if (sof == std::string::npos) ADD_FAILURE() << "no baseline frame header";
  // After the marker come two length bytes and one precision byte, so the height starts at offset
  // 5 and the width at 7. The copy taken by value leaves the caller's JPEG unchanged.
  put_u16(jpeg, sof + 5, height);
  put_u16(jpeg, sof + 7, width);
  return jpeg;
}

std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char byte : bytes) {
    // Without the cast a byte such as 0x89 could be negative and flip the upper 24 bits as well.
    crc ^= static_cast<unsigned char>(byte);
    // Subtracting the lowest bit from 0 gives a mask of all ones or all zeros, so the constant is
    // mixed in only when that bit is set.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string be32(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

// A PNG whose header claims width × height RGB pixels, with a few bytes of image data.
std::string png_claiming(std::uint32_t width, std::uint32_t height) {
  const auto chunk = [](std::string_view type, const std::string& data) {
    const std::string body = std::string(type) + data;
    // The length counts the data alone, while the checksum covers type and data.
    return be32(static_cast<std::uint32_t>(data.size())) + body + be32(crc32(body));
  };
  // Eight bits per sample and colour type 2, plain RGB. The explicit length keeps the three zero
  // bytes.
  const std::string header = be32(width) + be32(height) + std::string("\x08\x02\0\0\0", 5);
  return "\x89PNG\r\n\x1A\n" + chunk("IHDR", header) +
         chunk("IDAT", std::string("\x78\x9C\x63\x00\x00\x00\x01\x00\x01", 9)) + chunk("IEND", "");
}

struct Malformed {
  const char* title;
  std::string name;
  std::string content;
  // Empty where any reason will do: an empty string is found in every text.
  std::string reason;  // a piece of the codec's reason
};

// What the phone sends that the library would refuse: each is refused before anything is kept,
// the desktop hears it failed with the codec's reason, and the phone is told.
TEST(MalformedPhotos, AreRefusedNotKeptAndTheFailureIsTold) {
  const std::string jpeg = noisy_jpeg(320, 240);
  const std::string png = testing::photo("");
  std::string garbage(4096, '\0');
  // A fixed pattern, the same on each run. The remainder is at most 250, so no 0xFF, the byte that
  // opens a JPEG marker, appears in it.
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 7919 % 251);
  const std::vector<Malformed> cases = {
      {"JPEG signature and garbage", "sig.jpg", "\xFF\xD8\xFF" + garbage, ""},
      {"JPEG cut in its scan", "cut.jpg", jpeg.substr(0, jpeg.size() / 2), ""},
      {"JPEG cut in its header", "head.jpg", jpeg.substr(0, 40), ""},
      {"JPEG claiming 65500 x 65500 pixels", "huge.jpg", with_frame_size(jpeg, 65500, 65500),
       "more than the limit of 536870912"},
      {"PNG claiming 65500 x 65500 pixels", "huge.png", png_claiming(65500, 65500),
       "more than the limit of 536870912"},
      {"PNG signature and garbage", "sig.png", "\x89PNG\r\n\x1A\n" + garbage, ""},
      {"PNG cut in its data", "cut.png", png.substr(0, png.size() - 20), ""},
      {"GIF signature and garbage", "sig.gif", "GIF89a" + garbage, ""},
      {"WebP signature and garbage", "sig.webp",
       std::string("RIFF\x10\0\0\0WEBPVP8 ", 16) + garbage, ""},
      {"TIFF signature and garbage", "sig.tif", std::string("II*\0", 4) + garbage, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ServerFixture fixture;
    ::testing::internal::CaptureStderr();
    auto response = fixture.post_form({{"file", c.name, c.content}});
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 400) << "the phone counts it failed";
    EXPECT_TRUE(fixture.saved_files().empty());
    EXPECT_TRUE(fixture.state.uploaded_files->copy().empty());
    const auto events = fixture.events();
    // Stops here on another count, since the next lines index both events.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "file-upload-started");
    EXPECT_EQ(events[1].name, "file-upload-failed");
    const std::string error = events[1].payload.value("error", "");
    EXPECT_EQ(error.rfind("The photo cannot be read: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(err.find("Not a readable photo: " + c.name + ": "), std::string::npos) << err;
  }
}

// The same photos whole are kept, with bytes after their end as a camera may leave them.
TEST(MalformedPhotos, WholePhotosOfTheSameKindsAreKept) {
  const std::string jpeg = noisy_jpeg(320, 240);
  ServerFixture fixture;
  // Three parts in one form share a single answer, so the three saved files are what shows that
  // none was dropped.
  auto response = fixture.post_form({{"file", "whole.jpg", jpeg},
                                     {"file", "trailing.jpg", jpeg + "camera notes"},
                                     {"file", "whole.png", testing::photo("")}});
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(fixture.saved_files().size(), 3u);
}

}  // namespace
}  // namespace velmora::http_server
