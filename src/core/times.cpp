/*
 * Converts between UTC instants and RFC 3339 text. Both formatters share one routine and differ
 * only in the suffix: it splits the instant into a calendar day and a time of day, then fills a
 * stack buffer from left to right. Parsing reads the fixed columns first, then the optional
 * fraction, then the offset, and any step that fails ends it with no value.
 */
#include "core/times.h"

#include <cstdio>

namespace velmora::core {
namespace {

using std::chrono::days;
using std::chrono::seconds;

// Writes `value` as exactly `width` decimal digits (listings format thousands of times, which
// printf makes slow).
char* put_digits(char* at, std::uint32_t value, int width) {
  // Filled from the right, so unused places become zeros: 7 in width 2 gives "07". Digits beyond
  // the width would be lost, so callers pass values that fit.
  for (int i = width - 1; i >= 0; --i) {
    at[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return at + width;
}

char* put_year(char* at, int year) {
  if (year >= 0 && year <= 9999) return put_digits(at, static_cast<std::uint32_t>(year), 4);
  return at + std::snprintf(at, 16, "%04d", year);  // as printf writes a year past four digits
}

std::string format_with_offset(const UtcTime& time, std::string_view offset) {
  // Floor, not truncation, keeps the time of day within 0 to 86399 seconds before 1970 too: second
  // -1 is 1969-12-31 at 23:59:59.
  const auto day = std::chrono::floor<days>(time.seconds);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss clock{time.seconds - day};
  char text[64];
  char* end = put_year(text, static_cast<int>(date.year()));
  const auto two = [&](char separator, auto value) {
    *end++ = separator;
    end = put_digits(end, static_cast<std::uint32_t>(value), 2);
  };
  two('-', static_cast<unsigned>(date.month()));
  two('-', static_cast<unsigned>(date.day()));
  two('T', clock.hours().count());
  two(':', clock.minutes().count());
  two(':', clock.seconds().count());
  if (const std::uint32_t ns = time.nanos; ns != 0) {
    *end++ = '.';
    // The coarsest unit that divides evenly wins: 250'000'000 gives ".250", 250'000 gives
    // ".000250" and 1'500 gives ".000001500".
    if (ns % 1'000'000 == 0) {
      end = put_digits(end, ns / 1'000'000, 3);
    } else if (ns % 1'000 == 0) {
      end = put_digits(end, ns / 1'000, 6);
    } else {
      end = put_digits(end, ns, 9);
    }
  }
  return std::string(text, end).append(offset);
}

// Reads exactly `width` decimal digits at `at`.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t width) {
  if (at + width > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool char_at(std::string_view text, std::size_t at, char c) {
  return at < text.size() && text[at] == c;
}

// The offset part: returns its value in seconds east of UTC, or nothing if it does not read.
std::optional<int> read_offset(std::string_view rest) {
  if (rest == "Z" || rest == "z") return 0;
  if (rest.size() != 6 || (rest[0] != '+' && rest[0] != '-') || rest[3] != ':') return std::nullopt;
  const auto hours = digits(rest, 1, 2);
  const auto minutes = digits(rest, 4, 2);
  if (!hours || !minutes || *hours > 23 || *minutes > 59) return std::nullopt;
  // "-05:30" gives 5 * 3600 + 30 * 60 = 19800, returned as -19800.
  const int value = *hours * 3600 + *minutes * 60;
  return rest[0] == '-' ? -value : value;
}

}  // namespace

UtcTime UtcTime::now() { return from(std::chrono::system_clock::now()); }

UtcTime UtcTime::from(std::chrono::system_clock::time_point point) {
  // Rounding down keeps the remainder non-negative, as the unsigned `nanos` needs: a quarter
  // second before 1970 becomes second -1 with 750'000'000 ns.
  const auto whole = std::chrono::floor<std::chrono::seconds>(point);
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(point - whole).count();
  return UtcTime{whole, static_cast<std::uint32_t>(ns)};
}

std::string format_stored_time(const UtcTime& time) { return format_with_offset(time, "+00:00"); }

std::string format_json_time(const UtcTime& time) { return format_with_offset(time, "Z"); }

std::optional<UtcTime> parse_rfc3339(std::string_view text) {
  const auto year = digits(text, 0, 4);
  const auto month = digits(text, 5, 2);
  const auto day = digits(text, 8, 2);
  const auto hour = digits(text, 11, 2);
  const auto minute = digits(text, 14, 2);
  const auto second = digits(text, 17, 2);
  // Seconds that read prove the text has at least 19 bytes, so `text[10]` below exists and
  // `substr(at)` cannot start past the end.
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  if (!char_at(text, 4, '-') || !char_at(text, 7, '-') || !char_at(text, 13, ':') ||
      !char_at(text, 16, ':')) {
    return std::nullopt;
  }
  if (const char t = text[10]; t != 'T' && t != 't' && t != ' ') return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{*year},
                                         std::chrono::month{static_cast<unsigned>(*month)},
                                         std::chrono::day{static_cast<unsigned>(*day)}};
  // `ok()` knows month lengths and leap years, so 2023-02-29 is refused; so is a leap second
  // written as 60.
  if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;

  std::size_t at = 19;
  std::uint32_t nanos = 0;
  if (char_at(text, at, '.')) {
    const std::size_t first = ++at;
    // The first digit counts hundreds of millions: ".25" adds 200'000'000 and 50'000'000. After
    // nine digits the scale is 0, so further ones add nothing.
    std::uint32_t scale = 100'000'000;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      nanos += static_cast<std::uint32_t>(text[at] - '0') * scale;
      scale /= 10;  // digits past the ninth are below the resolution and dropped
      ++at;
    }
    if (at == first) return std::nullopt;
  }
  // The offset must be all that is left: a missing one or trailing characters make the whole text
  // fail.
  const auto offset = read_offset(text.substr(at));
  if (!offset) return std::nullopt;

  // The fields are local to the offset, so subtracting it gives UTC, across midnight if need be:
  // 01:00 at +02:00 is 23:00 the day before.
  const auto local = std::chrono::sys_days{date} + std::chrono::hours{*hour} +
                     std::chrono::minutes{*minute} + seconds{*second};
  return UtcTime{local - seconds{*offset}, nanos};
}

UtcTime parse_time_or_now(std::string_view text) {
  return parse_rfc3339(text).value_or(UtcTime::now());
}

}  // namespace velmora::core
