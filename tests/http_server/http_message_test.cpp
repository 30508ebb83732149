/*
 * Exercises the parts of the server that need no socket: the request head parser, the chunked body
 * decoder, the image signature check and the access token. The tests share no state and mostly
 * walk tables of input and expected result. The decoder is driven through decode, which folds its
 * output, its outcome and the unread rest into one string, so one table can be replayed with
 * several piece sizes.
 */
#include "http_server/http_message.h"

#include <gtest/gtest.h>

#include "http_server/access_token.h"
#include "http_server/chunked_decoder.h"
#include "image_codec/image_format.h"

namespace velmora::http_server {
namespace {

TEST(RequestHead, IsReadOrRefusedWithTheStatusToAnswer) {
  const struct {
    std::string head;
    int status;  // 0: read
  } cases[] = {
      {"GET / HTTP/1.1", 0},
      {"POST /upload?token=ab HTTP/1.0\r\nContent-Length: 3", 0},
      {"GET / HTTP/2.0", 505},
      {"GET / HTTP/1.1 extra", 400},
      {"GET /", 400},
      {"GET http://host/ HTTP/1.1", 400},
      {"G(T / HTTP/1.1", 400},
      {"GET / HTTP/1.1\r\nNo colon here", 400},
      {"GET / HTTP/1.1\r\n folded: header", 400},
      {"GET / HTTP/1.1\r\nBad Name: x", 400},
  };
  for (const auto& c : cases) {
    // The heads are passed without the blank line that ends them on the wire.
    const auto request = parse_request_head(c.head);
    EXPECT_EQ(request ? 0 : request.error(), c.status) << c.head;
  }
}

TEST(RequestHead, GivesPathQueryHeadersAndConnectionReuse) {
  const auto request =
      parse_request_head(
          "POST /upload?a=1&token=x%2By+z&e HTTP/1.1\r\nContent-Type:  multipart/x \r\n"
          "X-Twice: one\r\nx-twice: two")
          .value();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/upload");
  // Percent escapes and plus signs are decoded apart: %2B becomes a plus, a bare plus becomes a
  // space. A key without "=" has the value "", which differs from a missing key.
  EXPECT_EQ(request.query_value("token"), "x+y z");
  EXPECT_EQ(request.query_value("e"), "");
  EXPECT_EQ(request.query_value("missing"), std::nullopt);
  // Names are looked up without regard to case, blanks around the value are dropped, and the first
  // of two equal headers wins.
  EXPECT_EQ(request.header("content-type"), "multipart/x");
  EXPECT_EQ(request.header("x-twice"), "one");
  EXPECT_TRUE(request.keeps_alive());

  // HTTP/1.1 keeps the connection unless told to close, HTTP/1.0 closes it unless told to keep it;
  // the value's case does not matter.
  const struct {
    const char* head;
    bool keeps_alive;
  } reuse[] = {{"GET / HTTP/1.1\r\nConnection: Close", false},
               {"GET / HTTP/1.0", false},
               {"GET / HTTP/1.0\r\nConnection: keep-alive", true}};
  for (const auto& c : reuse) EXPECT_EQ(parse_request_head(c.head)->keeps_alive(), c.keeps_alive);
}

// Decodes `body` handed over in pieces of `piece` bytes; "!" when it is refused.
std::string decode(const std::string& body, std::size_t piece) {
  ChunkedDecoder decoder;
  std::string out;
  // `piece` must be above 0 or the loop would not advance. The next piece starts after the whole
  // previous one, so `used` matters only once the body has ended.
  for (std::size_t at = 0; at < body.size(); at += piece) {
    std::size_t used = 0;
    const auto outcome = decoder.feed(std::string_view(body).substr(at, piece), used,
                                      [&](std::string_view data) { out.append(data); });
    if (outcome == ChunkedDecoder::Outcome::malformed) return "!";
    // `used` counts from the start of the piece, hence at + used. The rest is cut from the whole
    // body, so the result is the same for each piece size.
    if (outcome == ChunkedDecoder::Outcome::end) return out + "|" + body.substr(at + used);
  }
  return out + "…";  // still waiting for more
}

TEST(ChunkedBody, IsDecodedInPiecesOfAnySize) {
  // Sizes are hexadecimal: "A" announces the ten bytes 0123456789, and its extension is skipped. A
  // size line that is too large or never ends is refused, not waited for.
  const struct {
    std::string body;
    std::string decoded;
  } cases[] = {
      {"3\r\nabc\r\n0\r\n\r\n", "abc|"},
      {"A;ext=1\r\n0123456789\r\n1\r\nx\r\n0\r\nTrailer: t\r\n\r\nNEXT", "0123456789x|NEXT"},
      {"3\r\nabc\r\n", "abc…"},
      {"3\r\nabcd\r\n0\r\n\r\n", "!"},
      {"zz\r\n", "!"},
      {"\r\n", "!"},
      {"3\nabc\r\n0\r\n\r\n", "!"},
      {"1000000000000000\r\n", "!"},
      {std::string(5000, '1'), "!"},
  };
  for (const auto& c : cases) {
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{2}, std::size_t{7}, c.body.size()}) {
      EXPECT_EQ(decode(c.body, piece), c.decoded) << c.body.substr(0, 40) << " in " << piece;
    }
  }
}

TEST(PhotoSignature, TellsTheLibrarysFormatsFromEverythingElse) {
  using namespace std::string_view_literals;
  const struct {
    // The sv suffix keeps the zero bytes inside the literals; a plain char pointer would end at
    // the first one.
    std::string_view leading;
    bool photo;
  } cases[] = {
      {"\xFF\xD8\xFF\xE0\0\x10JFIF\0"sv, true},
      {"\x89PNG\r\n\x1A\n\0\0\0\x0D"sv, true},
      {"GIF87a\x01\0"sv, true},
      {"GIF89a\x01\0"sv, true},
      {"BM\x36\0\0\0"sv, true},
      {"II*\0\x08\0\0\0"sv, true},
      {"MM\0*\0\0\0\x08"sv, true},
      {"RIFF\x24\0\0\0WEBPVP8 "sv, true},
      {"RIFF\x24\0\0\0WAVEfmt "sv, false},
      {"RIFF\x24\0\0\0WE"sv, false},
      {"\xFF\xD8"sv, false},
      {"GIF88a"sv, false},
      {"just some text"sv, false},
      {"<svg xmlns="sv, false},
      {""sv, false},
  };
  for (const auto& c : cases) {
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(c.leading.data()),
                          c.leading.size());
    EXPECT_EQ(image_codec::detect_format(bytes).has_value(), c.photo) << c.leading;
  }
}

// 32 hexadecimal digits of 4 bits make the 128 bits.
TEST(AccessToken, Has128RandomBitsAndMatchesOnlyItself) {
  const std::string token = new_access_token().value();
  EXPECT_EQ(token.size(), 32u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(new_access_token().value(), token);
  EXPECT_TRUE(token_matches(token, token));
  EXPECT_FALSE(token_matches(token, token.substr(1)));
  EXPECT_FALSE(token_matches(token, ""));
  // Equality is not enough: an empty token matches nothing, not even another empty one.
  EXPECT_FALSE(token_matches("", ""));
  std::string other = token;
  // Picks a digit that differs from the present one, so the changed token keeps its length and its
  // alphabet.
  other[10] = other[10] == 'a' ? 'b' : 'a';
  EXPECT_FALSE(token_matches(token, other));
}

}  // namespace
}  // namespace velmora::http_server
