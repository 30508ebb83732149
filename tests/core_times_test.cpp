/*
 * Checks how instants are written for storage and for JSON, and how texts are read back. A UtcTime
 * pairs whole seconds with nanoseconds, and the tests compare both parts. The strict parser
 * returns nothing for a text it does not accept; parse_time_or_now puts the current time in its
 * place. The last test closes the loop by parsing what both writers produce.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/times.h"

namespace velmora::core {
namespace {

using namespace std::chrono;

// 2024-03-05T06:07:08 UTC
constexpr sys_seconds kBase = sys_days{year{2024} / 3 / 5} + hours{6} + minutes{7} + seconds{8};

TEST(Times, WritesTheShortestExactFraction) {
  // The fraction has 0, 3, 6 or 9 digits, the fewest that lose nothing: 1'000 ns fits in six
  // digits as .000001, while 100 ns needs all nine.
  const std::pair<std::uint32_t, std::string_view> cases[] = {
      {0, "2024-03-05T06:07:08+00:00"},
      {250'000'000, "2024-03-05T06:07:08.250+00:00"},
      {123'456'000, "2024-03-05T06:07:08.123456+00:00"},
      {100, "2024-03-05T06:07:08.000000100+00:00"},
      {999'999'999, "2024-03-05T06:07:08.999999999+00:00"},
      {1'000, "2024-03-05T06:07:08.000001+00:00"},
  };
  for (const auto& [nanos, text] : cases) {
    EXPECT_EQ(format_stored_time({kBase, nanos}), text);
    std::string json(text);
    // The two formats differ only in the zone, so the six characters "+00:00" are swapped for "Z"
    // to get the JSON form.
    json.replace(json.size() - 6, 6, "Z");
    EXPECT_EQ(format_json_time({kBase, nanos}), json);
  }
}

TEST(Times, WritesEveryDateAndClockFieldZeroPadded) {
  // Years are padded to four characters and grow beyond that when needed. A minus sign counts
  // toward the width, which is why year -1 is written -001.
  const std::pair<sys_seconds, std::string_view> cases[] = {
      {sys_days{year{0} / 1 / 1}, "0000-01-01T00:00:00Z"},
      {sys_days{year{999} / 9 / 9} + hours{9} + minutes{9} + seconds{9}, "0999-09-09T09:09:09Z"},
      {sys_days{year{1970} / 1 / 1}, "1970-01-01T00:00:00Z"},
      {sys_days{year{9999} / 12 / 31} + hours{23} + minutes{59} + seconds{59},
       "9999-12-31T23:59:59Z"},
      {sys_days{year{10000} / 1 / 1}, "10000-01-01T00:00:00Z"},
      {sys_days{year{-1} / 1 / 1}, "-001-01-01T00:00:00Z"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(format_json_time({seconds, 0}), text);
}

TEST(Times, ReadsRfc3339AndConvertsOffsetsToUtc) {
  // The offset is subtracted to reach UTC: 04:37:08-01:30 becomes 06:07:08, and +23:59 moves the
  // time back to the previous day. Lower-case t and z and a blank between date and time are
  // accepted, and so are more than nine fraction digits.
  const std::pair<std::string_view, UtcTime> cases[] = {
      {"2024-03-05T06:07:08+00:00", {kBase, 0}},
      {"2024-03-05T06:07:08Z", {kBase, 0}},
      {"2024-03-05t06:07:08z", {kBase, 0}},
      {"2024-03-05 06:07:08Z", {kBase, 0}},
      {"2024-03-05T08:07:08+02:00", {kBase, 0}},
      {"2024-03-05T04:37:08-01:30", {kBase, 0}},
      {"2024-03-06T06:06:08+23:59", {kBase, 0}},
      {"2024-03-05T06:07:08.5Z", {kBase, 500'000'000}},
      {"2024-03-05T06:07:08.123456789Z", {kBase, 123'456'789}},
      {"2024-03-05T06:07:08.1234567891234Z", {kBase, 123'456'789}},
      {"2024-03-05T06:07:08.000000100+00:00", {kBase, 100}},
      {"2024-02-29T00:00:00Z", {sys_days{year{2024} / 2 / 29}, 0}},
      {"1850-01-01T00:00:00Z", {sys_days{year{1850} / 1 / 1}, 0}},
  };
  for (const auto& [text, expected] : cases) {
    const auto parsed = parse_rfc3339(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    EXPECT_EQ(*parsed, expected) << text;
  }
}

TEST(Times, TextsThatDoNotReadAreTheCurrentInstant) {
  // A zone is required, and its offset needs the colon, hours up to 23 and minutes up to 59. Dates
  // must exist in the calendar: 29 February is refused for 2023 but accepted for 2024 above.
  // Blanks at either end are not trimmed.
  const std::string_view cases[] = {
      "2024-03-05 06:07:08",  // the database's own current-timestamp form
      "2024-03-05T06:07:08",
      "2024-03-05T06:07:08.Z",
      "2024-03-05T06:07:08+24:00",
      "2024-03-05T06:07:08+02:60",
      "2024-03-05T06:07:08+0200",
      "2024-03-05T06:07:08Z ",
      " 2024-03-05T06:07:08Z",
      "2024-02-30T06:07:08Z",
      "2023-02-29T06:07:08Z",
      "2024-13-05T06:07:08Z",
      "2024-03-05T24:00:00Z",
      "2024-03-05X06:07:08Z",
      "24-03-05T06:07:08Z",
      "",
      "yesterday",
  };
  for (const auto text : cases) {
    EXPECT_FALSE(parse_rfc3339(text).has_value()) << text;
    // The fallback is bracketed by two clock readings. Equality is allowed because neighbouring
    // readings may return the same instant.
    const auto before = UtcTime::now();
    const auto read = parse_time_or_now(text);
    EXPECT_LE(before, read) << text;
    EXPECT_LE(read, UtcTime::now()) << text;
  }
}

// Reading the same unreadable text twice must give a later time, which shows that the fallback is
// taken anew on each call. The sleep makes the clock move on in between.
TEST(Times, NowReadsDifferentlyOnEveryQuery) {
  const auto first = parse_time_or_now("2024-03-05 06:07:08");
  std::this_thread::sleep_for(microseconds(5));
  EXPECT_LT(first, parse_time_or_now("2024-03-05 06:07:08"));
}

TEST(Times, WrittenTimesReadBackToTheNanosecond) {
  for (const std::uint32_t nanos : {0u, 7u, 250'000'000u, 123'456'000u, 999'999'900u}) {
    const UtcTime time{kBase, nanos};
    EXPECT_EQ(parse_rfc3339(format_stored_time(time)), time);
    EXPECT_EQ(parse_rfc3339(format_json_time(time)), time);
  }
  const auto now = UtcTime::now();
  // The current time brings an arbitrary fraction, so this also covers values the list above did
  // not foresee.
  EXPECT_EQ(parse_rfc3339(format_stored_time(now)), now);
}

}  // namespace
}  // namespace velmora::core
