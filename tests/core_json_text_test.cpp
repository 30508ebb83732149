/*
 * Holds the direct JSON text writer to the output of the tree writer, byte for byte. Each value is
 * written twice, once straight to text by json_text and once by building a tree and dumping it,
 * and the two strings must match. Strings, numbers and whole records go through this comparison,
 * and a few literal expectations pin the format itself, so that the two writers cannot drift
 * together unnoticed.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/json_text.h"
#include "core/json_write.h"

namespace velmora::core {
namespace {

using namespace std::chrono;

// Nested inside Row to exercise a list of records, each with a list of its own.
struct Inner {
  bool flag = false;
  std::vector<float> widths;

  static constexpr std::string_view record_name = "Inner";
  static constexpr auto fields() {
    return std::tuple{field("flag", &Inner::flag), field("widths", &Inner::widths)};
  }
};

// Every kind of field a reply record has, and one key that needs escapes itself.
struct Row {
  std::string text;
  std::int64_t big = 0;
  std::int32_t small = 0;
  std::optional<std::int32_t> maybe;
  float ratio = 0;
  std::optional<float> maybe_ratio;
  UtcTime time;
  std::optional<UtcTime> maybe_time;
  std::vector<Inner> inner;
  std::string odd_key;

  static constexpr std::string_view record_name = "Row";
  // The last key holds quotes, a backslash and a tab, so a writer that copied field names without
  // escaping would produce broken JSON here.
  static constexpr auto fields() {
    return std::tuple{field("text", &Row::text),   field("big", &Row::big),
                      field("small", &Row::small), field("maybe", &Row::maybe),
                      field("ratio", &Row::ratio), field("maybe_ratio", &Row::maybe_ratio),
                      field("time", &Row::time),   field("maybe_time", &Row::maybe_time),
                      field("inner", &Row::inner), field("say \"\\\"\t", &Row::odd_key)};
  }
};

// The boundary case of a record with no fields, where there is nothing to separate.
struct Empty {
  static constexpr std::string_view record_name = "Empty";
  static constexpr auto fields() { return std::tuple{}; }
};

// The text the tree gives, as the shell sends a reply.
template <class T>
std::string tree_text(const T& value) {
  // This is the reference side of the comparisons: a change to the tree writer changes what
  // json_text has to produce.
  return json_write::to_text(json_write::write(value));
}

// Yields 33 bytes, 0x00 to 0x1F and then DEL. The leading NUL means the result must be handled as
// a std::string with its length, never as a C string.
std::string every_control_character() {
  std::string text;
  for (char c = 0; c < 0x20; ++c) text += c;
  return text + "\x7F";
}

// Built once and returned by reference. The records test indexes this list from both ends, so a
// new text automatically adds a row there. The entry with an embedded NUL is given its length of
// 10, as a plain literal would stop after "nul".
const std::vector<std::string>& tricky_texts() {
  static const std::vector<std::string> texts = {
      "",
      "plain",
      R"(say "cheese")",
      R"(C:\Photos\new\IMG_1.JPG)",
      "/home/user/.local/share/velmora/photos/thum_0a1b2c3d.jpg",
      every_control_character(),
      std::string("nul\0inside", 10),
      "tab\there, line\nbreak, return\r, feed\f, back\b",
      "caf\xC3\xA9 \xE5\x86\x99\xE7\x9C\x9F \xF0\x9F\x93\xB7 \xE2\x80\xA8 end",
      "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
      "12345678\"12345678\\12345678\x01"
      "12345678",  // escapes on and past eight-byte runs
      "1234567\"",
      "a/b</script>",
      // Not well-formed UTF-8: replaced as the tree's writer replaces it.
      "bad \xFF byte",
      "cut short \xC3",
      "cut \xE2\x82 short",
      "overlong \xC0\xAF slash",
      "surrogate \xED\xA0\x80",
      "past U+10FFFF \xF4\x90\x80\x80",
      "\x80\x80\x80\x80\x80\x80\x80\x80\x80",
  };
  return texts;
}

TEST(JsonText, StringsAreTheTreesTextByteForByte) {
  for (const auto& text : tricky_texts()) {
    EXPECT_EQ(json_text::write(text), tree_text(text)) << testing::PrintToString(text);
  }
  EXPECT_EQ(json_text::write(std::string("\x01\x1F\x7F\"\\/", 6)), R"("\u0001\u001f)"
                                                                   "\x7F"
                                                                   R"(\"\\/")");
  // The literal result shows the replacement itself: one bad byte becomes the three bytes of
  // U+FFFD.
  EXPECT_EQ(json_text::write(std::string("a\xFF")), "\"a\xEF\xBF\xBD\"");
}

TEST(JsonText, NumbersAreTheTreesTextByteForByte) {
  // Includes negative zero, the smallest normal and subnormal floats, both extremes and the values
  // that are no finite number. Comparing texts also works for NaN, which is not equal to itself.
  const float floats[] = {0.0f,     -0.0f,      0.1f,         1.5f,         127.0f,
                          914.4f,   914.39996f, 16777216.0f,  1e20f,        -3.5e-7f,
                          1e-5f,    FLT_MIN,    FLT_TRUE_MIN, FLT_MAX,      -FLT_MAX,
                          INFINITY, -INFINITY,  NAN,          123456789.0f, 0.30000001f};
  for (const float value : floats) {
    EXPECT_EQ(json_text::write(value), tree_text(value)) << value;
    EXPECT_EQ(json_text::write(std::optional<float>(value)), tree_text(std::optional(value)));
  }
  EXPECT_EQ(json_text::write(914.39996f), "914.39996");
  EXPECT_EQ(json_text::write(INFINITY), "null");

  for (const std::int64_t value :
       {std::int64_t{0}, std::int64_t{-1}, std::int64_t{4500000},
        std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
    EXPECT_EQ(json_text::write(value), tree_text(value));
  }
  // The lowest value has no positive counterpart in 32 bits, so a writer that simply negated it
  // first would overflow.
  EXPECT_EQ(json_text::write(std::numeric_limits<std::int32_t>::min()), "-2147483648");
  EXPECT_EQ(json_text::write(std::optional<std::int32_t>()), "null");
  EXPECT_EQ(json_text::write(true), "true");
}

TEST(JsonText, RecordsAreTheTreesTextByteForByte) {
  const UtcTime noon{sys_days{year{2024} / 5 / 1} + hours{12}, 0};
  std::vector<Row> rows;
  for (std::size_t i = 0; i < tricky_texts().size(); ++i) {
    Row row;
    row.text = tricky_texts()[i];
    // Starts at -5 and passes the 32-bit range from i = 3, where it is 3000000016.
    row.big = static_cast<std::int64_t>(i) * 1'000'000'007 - 5;
    row.small = -static_cast<std::int32_t>(i);
    // The cycles of 2, 3 and 4 rows combine empty and filled optionals, finite and non-finite
    // floats, and empty and filled lists in varying ways.
    row.maybe = i % 2 == 0 ? std::optional<std::int32_t>(7) : std::nullopt;
    row.ratio = i % 3 == 0 ? 914.39996f : (i % 3 == 1 ? -INFINITY : NAN);
    row.maybe_ratio = i % 2 == 0 ? std::optional<float>(1e-38f) : std::nullopt;
    // The remainder keeps the nanoseconds below one second: i = 9 gives 1111111101, which becomes
    // 111111101.
    row.time = {noon.seconds, static_cast<std::uint32_t>(i) * 123'456'789 % 1'000'000'000};
    row.maybe_time = i % 2 == 1 ? std::optional<UtcTime>(noon) : std::nullopt;
    if (i % 4 == 0) row.inner = {{true, {}}, {false, {0.1f, NAN, 2.0f}}};
    // Taken from the far end of the list, so the first and last fields of a row carry different
    // texts.
    row.odd_key = tricky_texts()[tricky_texts().size() - 1 - i];
    rows.push_back(row);
  }
  for (const auto& row : rows) {
    EXPECT_EQ(json_text::write(row), tree_text(row)) << testing::PrintToString(row.text);
  }
  // Writing the rows as one list also checks the separators between records and that nothing
  // carries over from one to the next.
  EXPECT_EQ(json_text::write(rows), tree_text(rows));
  EXPECT_EQ(json_text::write(std::vector<Row>{}), "[]");
  EXPECT_EQ(json_text::write(Empty{}), tree_text(Empty{}));
  EXPECT_EQ(json_text::write(Inner{true, {1.5f, INFINITY}}),
            R"({"flag":true,"widths":[1.5,null]})");
}

}  // namespace
}  // namespace velmora::core
