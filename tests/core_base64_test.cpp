/*
 * Pins base64 encoding and strict decoding from three sides. Known pairs are checked in both
 * directions, seeded random buffers have to survive a round trip, and malformed texts have to be
 * refused with a message that names the cause. The decoder hands back a result that holds either
 * bytes or an error, so the tests ask ok() before they read the value.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/base64.h"

namespace velmora::core {
namespace {

// The iterator-pair constructor converts char by char, so \xff arrives as 255 even where char is
// signed.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, EncodesTheStandardVectors) {
  // Lengths 0 to 6 cover each padding form. The last two rows reach the ends of the alphabet:
  // \xff\xfe\xfd splits into the six-bit values 63, 63, 59, 61, which are written //79.
  const std::pair<std::string_view, std::string_view> cases[] = {{"", ""},
                                                                 {"f", "Zg=="},
                                                                 {"fo", "Zm8="},
                                                                 {"foo", "Zm9v"},
                                                                 {"foob", "Zm9vYg=="},
                                                                 {"fooba", "Zm9vYmE="},
                                                                 {"foobar", "Zm9vYmFy"},
                                                                 {"\xff\xfe\xfd", "//79"},
                                                                 {"\xfb\xef", "++8="}};
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(base64::encode(bytes_of(plain)), encoded) << plain;
    auto decoded = base64::decode(encoded);
    ASSERT_TRUE(decoded.ok()) << encoded << ": " << decoded.error();
    EXPECT_EQ(*decoded, bytes_of(plain)) << encoded;
  }
}

TEST(Base64, RoundTripsEveryLengthAndByteValue) {
  // A fixed seed repeats the same bytes on each run, so a failing length can be reproduced.
  std::mt19937 random(7);
  for (std::size_t length = 0; length < 300; ++length) {
    std::vector<std::uint8_t> data(length);
    for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
    const auto text = base64::encode(data);
    ASSERT_EQ(text.size() % 4, 0u);
    auto decoded = base64::decode(text);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    ASSERT_EQ(*decoded, data) << "length " << length;
  }
}

TEST(Base64, RefusesWhatIsNotCanonical) {
  // The length is judged before the characters: the row with a newline has 9 characters and is
  // refused for that, although offset 4 is bad too. Padding counts only at the very end. In "Zm9="
  // the '9' is 61, binary 111101, and its last two bits belong to no byte, so they would have to
  // be zero.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Zm9", "invalid length 3"},
      {"Zm9vY", "invalid length 5"},
      {"Zg=", "invalid length 3"},
      {"Zg", "invalid length 2"},
      {"Zh==", "non-zero leftover bits"},  // 'h' leaves bits set after the one byte
      {"Zm9=", "non-zero leftover bits"},
      {"Zg==Zm9v", "invalid character '=' at offset 2"},  // padding before the end
      {"Z===", "invalid character '=' at offset 1"},
      {"====", "invalid character '=' at offset 0"},
      {"Zm=v", "invalid character '=' at offset 2"},
      {"Zm9v\nYmFy", "invalid length 9"},
      {"Zm9v Ym=", "invalid character byte 32 at offset 4"},
      {"Zm9vYmF\n", "invalid character byte 10 at offset 7"},
      {"Zm9-", "invalid character '-' at offset 3"},  // URL-safe alphabet
      {"Zm9_Ymc=", "invalid character '_' at offset 3"},
      {"data:image/jpeg;base64,Zm9v", "invalid length 27"},
      {"data:AAA", "invalid character ':' at offset 4"},
      {"Zm9v\xc3\xa9Zg", "invalid character byte 195 at offset 4"},
  };
  for (const auto& [text, message] : cases) {
    auto decoded = base64::decode(text);
    ASSERT_FALSE(decoded.ok()) << text;
    EXPECT_NE(decoded.error().find(message), std::string::npos) << text << ": " << decoded.error();
  }
}

}  // namespace
}  // namespace velmora::core
