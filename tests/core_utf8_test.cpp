/*
 * Covers three text helpers: replacing malformed bytes, testing for well-formed UTF-8, and cutting
 * a prefix without splitting a character. The replacement table serves two of them, since a text
 * is valid exactly when replacement leaves it unchanged. The last test checks that a quoted
 * excerpt in an error description comes out well-formed as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/json_read.h"
#include "core/utf8.h"

namespace velmora::core {
namespace {

TEST(Utf8, ReplacesEveryByteThatStartsNoWellFormedSequence) {
  // Each bad byte gets its own U+FFFD, not each broken sequence: the two bytes of a cut-off euro
  // sign give two replacements, and a three-byte surrogate gives three.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain.jpg", "plain.jpg"},
      {"", ""},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"\xF0\x9F\x93\xB7", "\xF0\x9F\x93\xB7"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC3", "\xEF\xBF\xBD"},                                  // cut short at the end
      {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // cut short
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // an overlong slash
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a UTF-16 surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
      // Past and across the eight-byte runs of plain ASCII.
      {"IMG_0001.JPG\xFF", "IMG_0001.JPG\xEF\xBF\xBD"},
      {"IMG_0001\xFF.JPG", "IMG_0001\xEF\xBF\xBD.JPG"},
      {"photo_\xC3\xA9t\xC3\xA9_2024.jpg", "photo_\xC3\xA9t\xC3\xA9_2024.jpg"},
      {"1234567\xF0\x9F\x93\xB7"
       "89abcdef",
       "1234567\xF0\x9F\x93\xB7"
       "89abcdef"},
      {"1234567\xF0\x9F\x93"
       "89abcdef",
       "1234567\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
       "89abcdef"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(utf8_lossy(input), expected) << input;
    EXPECT_EQ(is_valid_utf8(input), input == expected) << input;
  }
}

TEST(Utf8, PrefixNeverEndsInsideASequence) {
  const std::string cont(6, '\x80');
  // The limit is 4 bytes. In "abc\xC3\xA9" the accented letter takes bytes 4 and 5, so the cut
  // moves back to 3, while in "ab\xC3\xA9x" it ends exactly at byte 4 and stays.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"abc", "abc"},
      {"abcd\xC3\xA9", "abcd"},
      {"abc\xC3\xA9", "abc"},
      {"ab\xC3\xA9x", "ab\xC3\xA9"},
      {"ab\xE2\x82\xAC", "ab"},
      {"a\xF0\x9F\x93\xB7", "a"},
      {"abcd\xF0\x9F\x93\xB7", "abcd"},
      // Not well-formed: a run of continuation bytes is cut where asked.
      {"a" + cont, "a\x80\x80\x80"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(utf8_prefix(text, 4), expected) << text;
}

TEST(Utf8, ExcerptOfMalformedTextIsWrittenWithReplacement) {
  // The JSON library stores a string without checking its encoding, so malformed bytes can get as
  // far as the description.
  const auto text = json_read::describe(json_read::Json(std::string(45, '\xFF')));
  EXPECT_TRUE(is_valid_utf8(text));
  EXPECT_NE(text.find("\xEF\xBF\xBD"), std::string::npos) << text;
}

}  // namespace
}  // namespace velmora::core
