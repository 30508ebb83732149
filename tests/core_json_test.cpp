/*
 * Covers reading JSON into typed C++ values and writing them back. The read tests run a text
 * through the parser and json_read, then compare either the value or the wording of the refusal.
 * The write tests compare dumped text exactly. Both directions share the Sample record, whose
 * field list drives reading by name, reading by position and the order of output.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/json_read.h"
#include "core/json_write.h"

namespace velmora::core {
namespace {

using json_read::Json;

// Mixes required fields with optional ones: name, count and widths must be present in an object,
// while ratio and seen may be missing or null and are then empty.
struct Sample {
  std::string name;
  std::int32_t count = 0;
  std::optional<float> ratio;
  std::vector<float> widths;
  std::optional<UtcTime> seen;

  static constexpr std::string_view record_name = "Sample";
  // The order here is a contract: it gives each field its position in the array form and its place
  // in the written object.
  static constexpr auto fields() {
    return std::tuple{field("name", &Sample::name), field("count", &Sample::count),
                      field("ratio", &Sample::ratio), field("widths", &Sample::widths),
                      field("seen", &Sample::seen)};
  }
};

// Folds a read into one string, so that a table can compare acceptance and refusal alike. Each
// instantiation is a plain function with the same signature, whatever T is.
template <class T>
std::string error_of(std::string_view text) {
  auto read = json_read::read<T>(Json::parse(text));
  return read.ok() ? "<accepted>" : read.error();
}

TEST(JsonRead, ScalarsTakeOnlyTheirOwnType) {
  struct Case {
    std::string_view json;
    // Points to an error_of instantiation, which lets rows for different target types share one
    // table.
    std::string (*read)(std::string_view);
    std::string_view error;  // empty: accepted
  };
  // Whether a number counts as an integer depends on how it is written, not on its value: 5.0 and
  // 1e2 are refused for an integer field as floating point. A whole number outside the target's
  // range gets "invalid value" instead of "invalid type", as 70000 does for 16 bits. Floats take
  // whole numbers as well.
  const Case cases[] = {
      {R"("text")", error_of<std::string>, ""},
      {"null", error_of<std::string>, "invalid type: null, expected a string"},
      {"5", error_of<std::string>, "invalid type: integer 5, expected a string"},
      {"true", error_of<bool>, ""},
      {R"("true")", error_of<bool>, R"(invalid type: string "true", expected a boolean)"},
      {"9181", error_of<std::uint16_t>, ""},
      {"0", error_of<std::uint16_t>, ""},
      {"65535", error_of<std::uint16_t>, ""},
      {"70000", error_of<std::uint16_t>,
       "invalid value: integer 70000, expected a whole number from 0 to 65535"},
      {"-1", error_of<std::uint16_t>,
       "invalid value: integer -1, expected a whole number from 0 to 65535"},
      {"9181.5", error_of<std::uint16_t>, "invalid type: floating point 9181.5, expected a whole"},
      {"-2147483648", error_of<std::int32_t>, ""},
      {"2147483648", error_of<std::int32_t>, "invalid value: integer 2147483648"},
      {"1.5", error_of<std::int32_t>, "invalid type: floating point 1.5"},
      {"5.0", error_of<std::int32_t>, "invalid type: floating point 5.0"},
      {"1e2", error_of<std::int32_t>, "invalid type: floating point 100.0"},
      {"9223372036854775807", error_of<std::int64_t>, ""},
      {"18446744073709551615", error_of<std::int64_t>, "invalid value"},
      {"1.5", error_of<float>, ""},
      {"7", error_of<float>, ""},
      {R"("1.5")", error_of<float>, R"(invalid type: string "1.5", expected a number)"},
      {"[1, 2]", error_of<std::vector<float>>, ""},
      {R"([1, "x"])", error_of<std::vector<float>>, "element 1: invalid type"},
      {"null", error_of<std::optional<std::int32_t>>, ""},
      {"2.5", error_of<std::optional<std::int32_t>>, "invalid type: floating point 2.5"},
  };
  for (const auto& c : cases) {
    const auto error = c.read(c.json);
    if (c.error.empty()) {
      EXPECT_EQ(error, "<accepted>") << c.json;
    } else {
      // The message has to begin with the expected text, so a row may leave off the tail.
      EXPECT_EQ(error.find(c.error), 0u) << c.json << " gave: " << error;
    }
  }
}

TEST(JsonRead, FloatsAreTheNearest32BitValue) {
  EXPECT_EQ(*json_read::read<float>(Json::parse("0.1")), 0.1f);
  EXPECT_EQ(*json_read::read<float>(Json::parse("914.4")), 914.4f);
  // 16777217 is 2^24 + 1 and lies midway between two floats; the tie goes to the even one,
  // 16777216.
  EXPECT_EQ(*json_read::read<float>(Json::parse("16777217")), 16777216.0f);
  // Numbers too large for a float are not refused but become infinite, with their sign kept.
  EXPECT_EQ(*json_read::read<float>(Json::parse("1e39")), INFINITY);
  EXPECT_EQ(*json_read::read<float>(Json::parse("-1e39")), -INFINITY);
  EXPECT_EQ(*json_read::read<float>(Json::parse("3.4028235e38")), FLT_MAX);
  // Just below the halfway point between FLT_MAX and 2^128 still rounds to FLT_MAX.
  EXPECT_EQ(json_read::nearest_float(static_cast<double>(FLT_MAX) + 0x1p102), FLT_MAX);
  // FLT_MAX is 2^128 - 2^104, so adding 2^103 lands exactly on the halfway point, and that tie
  // goes up to infinity.
  EXPECT_EQ(json_read::nearest_float(static_cast<double>(FLT_MAX) + 0x1p103), INFINITY);
}

TEST(JsonRead, RecordsReadFromObjectsInAnyOrderOrFromExactArrays) {
  // Unknown keys are skipped. An optional field ends up empty both when it is null, like ratio,
  // and when its key is absent, like seen.
  auto from_object = json_read::read<Sample>(Json::parse(
      R"({"widths": [1, 2.5], "extra": "ignored", "count": 3, "name": "a", "ratio": null})"));
  ASSERT_TRUE(from_object.ok()) << from_object.error();
  EXPECT_EQ(from_object->name, "a");
  EXPECT_EQ(from_object->count, 3);
  EXPECT_FALSE(from_object->ratio.has_value());
  EXPECT_EQ(from_object->widths, (std::vector<float>{1.0f, 2.5f}));
  EXPECT_FALSE(from_object->seen.has_value());

  // An array has no names, so each value is taken by its position in fields() and an empty
  // optional needs an explicit null.
  auto from_array = json_read::read<Sample>(Json::parse(R"(["b", 4, 0.5, [], null])"));
  ASSERT_TRUE(from_array.ok()) << from_array.error();
  EXPECT_EQ(from_array->name, "b");
  EXPECT_EQ(from_array->ratio, 0.5f);
}

TEST(JsonRead, RecordFailuresNameTheRecordAndTheField) {
  // A wrong value in a present key wins over a missing field: {"widths": "none"} also lacks name,
  // yet widths is blamed. Among missing fields the first declared is named. Keys are
  // case-sensitive, so "Name" does not fill name, and an array must have exactly 5 elements.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"({})", "Sample: missing field `name`"},
      {R"({"widths": []})", "Sample: missing field `name`"},
      {R"({"name": "a", "widths": []})", "Sample: missing field `count`"},
      {R"({"name": "a", "count": null, "widths": []})",
       "Sample, field `count`: invalid type: null"},
      {R"({"name": "a", "count": 1.5, "widths": []})",
       "Sample, field `count`: invalid type: floating point 1.5"},
      {R"({"Name": "a", "count": 1, "widths": []})", "Sample: missing field `name`"},
      // Present keys are examined in sorted order before any missing field is reported.
      {R"({"name": 5, "count": "x", "widths": []})", "Sample, field `count`: invalid type"},
      {R"({"widths": "none"})", "Sample, field `widths`: invalid type"},
      {R"({"ratio": "x", "seen": 1})", "Sample, field `ratio`: invalid type"},
      {R"(["a", 1, null, []])", "Sample: invalid length 4, expected an array of 5 fields"},
      {R"(["a", 1, null, [], null, 1])", "Sample: invalid length 6, expected an array of 5 fields"},
      {R"([1, 1, null, [], null])", "Sample, field `name`: invalid type: integer 1"},
      {R"("a")", R"(invalid type: string "a", expected Sample as an object or an array of 5)"},
      {"null", "invalid type: null, expected Sample"},
      {"5", "invalid type: integer 5, expected Sample"},
  };
  for (const auto& [text, error] : cases) {
    EXPECT_EQ(error_of<Sample>(text).find(error), 0u)
        << text << " gave: " << error_of<Sample>(text);
  }
}

TEST(JsonWrite, RecordsKeepFieldOrderAndFloatsTheirOwnDigits) {
  using namespace std::chrono;
  // The second width is infinite, which JSON cannot express, so it is written as null. The
  // 250'000'000 nanoseconds come out as .250.
  const Sample sample{
      "n", 2, 914.39996f, {1.5f, INFINITY}, UtcTime{sys_days{year{2024} / 1 / 2}, 250'000'000}};
  EXPECT_EQ(json_write::write(sample).dump(),
            R"({"name":"n","count":2,"ratio":914.39996,"widths":[1.5,null],)"
            R"("seen":"2024-01-02T00:00:00.250Z"})");
  // Empty optionals are written as null instead of being left out, so the key set stays the same
  // for each record.
  EXPECT_EQ(json_write::write(Sample{}).dump(),
            R"({"name":"","count":0,"ratio":null,"widths":[],"seen":null})");
  // Widened to double, 0.1f would print as 0.10000000149011612; the digits must be the shortest
  // that identify the float.
  EXPECT_EQ(json_write::float_value(0.1f).dump(), "0.1");
  // A whole float keeps its ".0", which marks it as floating point for a reader that tells the two
  // apart.
  EXPECT_EQ(json_write::float_value(127.0f).dump(), "127.0");
}

}  // namespace
}  // namespace velmora::core
