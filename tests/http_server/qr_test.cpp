/*
 * Checks the QR picture from its pixels up to the command that hands it out. Data URLs are decoded
 * back to grey pixels with libpng, which are then measured directly or written to a file and read
 * by the zbarimg program. The last test starts a server through the command table, asks for its
 * code and compares the decoded text with the phone address built from the same token.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <regex>

#include "app/dispatch.h"
#include "core/base64.h"
#include "http_server/commands.h"
#include "http_server/phone_qr.h"
#include "http_support.h"

namespace velmora::http_server {
namespace {

using nlohmann::json;

// The pixels are stored row by row, one byte each, so a pixel's index is row * width + column. The
// format is the one the PNG itself declared, before conversion to grey.
struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> gray;
  png_uint_32 format = 0;
};

// Reads the PNG back with the library's own reader, as any viewer would.
Decoded decode_png(const std::vector<std::uint8_t>& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
  // The file's own format has to be saved here, because the next line replaces it with the format
  // wanted for output. PNG_IMAGE_SIZE depends on that new value, so the buffer is sized only
  // afterwards.
  Decoded decoded{static_cast<int>(image.width), static_cast<int>(image.height), {}, image.format};
  image.format = PNG_FORMAT_GRAY;
  decoded.gray.resize(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, decoded.gray.data(), 0, nullptr));
  return decoded;
}

// An independent decoder reads the picture as it is: the quiet zone is the picture's own.
std::string zbar_decode(const Decoded& picture, const std::filesystem::path& folder) {
  const auto png = encode_png({picture.width, picture.gray}).value();
  const auto path = folder / "qr.png";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before zbarimg opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Error output is discarded, so if zbarimg is not installed or finds no code the result is an
  // empty string and the caller's comparison fails.
  const std::string command = "zbarimg --quiet --raw " + path.string() + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

Decoded decode_data_url(const std::string& url) {
  const std::string prefix = "data:image/png;base64,";
  EXPECT_EQ(url.rfind(prefix, 0), 0u);
  return decode_png(core::base64::decode(url.substr(prefix.size())).value());
}

struct SizeCase {
  std::string address;
  int side;
};

// A version 2 code has 25 modules a side, giving (25 + 8) x 8 = 264 pixels. The 27 characters of
// the longest address need version 3 with 29 modules, giving (29 + 8) x 8 = 296.
TEST(QrCode, PictureHasTheSizeOfItsVersionAndDecodesToTheAddress) {
  // (modules of the version + 2 x 4 of quiet zone) x 8 pixels.
  const SizeCase cases[] = {{"http://localhost:9181", 264},
                            {"http://192.168.1.23:9181", 264},
                            {"http://192.168.100.100:9181", 296}};
  velmora::testing::FakeApp scratch;
  for (const auto& [address, side] : cases) {
    const auto url = qr_code_data_url(address);
    ASSERT_TRUE(url) << url.error();
    const Decoded picture = decode_data_url(*url);
    EXPECT_EQ(picture.format, static_cast<png_uint_32>(PNG_FORMAT_GRAY)) << "8-bit greyscale";
    EXPECT_EQ(picture.width, side) << address;
    EXPECT_EQ(picture.height, side) << address;
    for (const auto value : picture.gray) ASSERT_TRUE(value == 0 || value == 255) << int(value);
    EXPECT_EQ(zbar_decode(picture, scratch.root()), address);
  }
}

TEST(QrCode, FinderPatternSitsInsideAQuietZoneOfFourModules) {
  const auto picture = decode_data_url(qr_code_data_url("http://192.168.1.23:9181").value());
  const auto at = [&](int row, int column) {
    return picture.gray[static_cast<std::size_t>(row) * picture.width + column];
  };
  // Module rings around the finder's centre: 3 x 3 black, white ring, black ring, white separator,
  // then the four white modules of the quiet zone out to the edge.
  const int centre = 4 + 3;
  // 96 pixels are 12 modules: 4 of quiet zone, 7 of finder pattern and 1 of separator.
  for (int row = 0; row < 96; ++row) {
    for (int column = 0; column < 96; ++column) {
      // The ring is the larger of the row and column distances from the centre, in modules. Pixel
      // (32, 32) lies in module (4, 4), which is ring 3 and so black.
      const int ring = std::max(std::abs(row / 8 - centre), std::abs(column / 8 - centre));
      const int expected = ring >= 4 ? 255 : ring == 3 ? 0 : ring == 2 ? 255 : 0;
      ASSERT_EQ(at(row, column), expected) << row << "," << column;
    }
  }
  for (int i = 0; i < picture.width; ++i) {
    for (int depth = 0; depth < 32; ++depth) {
      const int far = picture.width - 1 - depth;
      // The bitwise AND of the four edge pixels is 255 only if all of them are white. The depth of
      // 32 pixels is the four modules of quiet zone.
      ASSERT_EQ(at(depth, i) & at(far, i) & at(i, depth) & at(i, far), 255) << i << "," << depth;
    }
  }
}

// 3000 bytes exceed what even the largest QR code can hold, so the encoder has to refuse.
TEST(QrCode, EncoderRefusalIsAnsweredWithItsText) {
  const auto url = qr_code_data_url(std::string(3000, 'x'));
  ASSERT_FALSE(url);
  EXPECT_EQ(url.error().rfind("Failed to generate QR code: ", 0), 0u) << url.error();
}

TEST(PhoneAddress, NamesPort9181AndTheTokenAndFallsBackToLocalhost) {
  EXPECT_EQ(phone_address(std::nullopt, "00ff"), "http://localhost:9181/?token=00ff");
  EXPECT_EQ(phone_address("192.168.1.23", "ab12"), "http://192.168.1.23:9181/?token=ab12");
  // A machine without a network may have no address, so the value is checked only when there is
  // one.
  const auto local = local_ip_address();
  if (local) {
    in_addr parsed{};
    EXPECT_EQ(::inet_pton(AF_INET, local->c_str(), &parsed), 1) << *local;
    EXPECT_NE(*local, "0.0.0.0");
  }
}

bool handle(shell::App& app, shell::Call& call) {
  static const auto table = http_server_commands();
  return lib::dispatch(table, app, call);
}

TEST(QrCommand, AnswersThePhoneAddressOnPort9181WithTheStartsTokenWhateverPortWasStarted) {
  velmora::testing::FakeApp app;
  const auto slot = make_upload_server_state();
  app.state().register_at_start(slot);
  // The server listens on whichever port is free, while the expected text comes from
  // phone_address, which names 9181.
  const auto port = testing::free_port();
  ASSERT_TRUE(
      velmora::testing::call_and_wait(handle, app, "start_http_server", json{{"port", port}})
          .resolved);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const auto answer =
      velmora::testing::call_and_wait(handle, app, "get_server_qr_code", json{{"ignored", 1}});
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(answer.resolved) << answer.rejection;
  const Decoded picture = decode_data_url(answer.value.get<std::string>());
  // The token is copied out in one statement, so the temporary returned by blocking_lock is gone
  // before the server is stopped below.
  const std::string token = slot->slot.blocking_lock()->state->access_token;
  EXPECT_EQ(zbar_decode(picture, app.root()), phone_address(local_ip_address(), token));
  // Once the server has stopped, the same command must be rejected and not answer with an address
  // that no longer works.
  velmora::testing::call_and_wait(handle, app, "stop_http_server", json::object());
  EXPECT_EQ(
      velmora::testing::call_and_wait(handle, app, "get_server_qr_code", json::object()).rejection,
      "HTTP server not started");
}

}  // namespace
}  // namespace velmora::http_server
