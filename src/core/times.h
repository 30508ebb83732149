#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::core {

// A UTC instant with nanosecond resolution over the whole range of four-digit years (a 64-bit count
// of nanoseconds would stop at 1677 and 2262).
struct UtcTime {
  std::chrono::sys_seconds seconds{};
  std::uint32_t nanos = 0;  // 0 ..= 999'999'999

  static UtcTime now();
  static UtcTime from(std::chrono::system_clock::time_point point);
  auto operator<=>(const UtcTime&) const = default;
};

// "2024-05-01T10:20:30.250+00:00": the fraction has 0, 3, 6 or 9 digits, the fewest that hold the
// nanoseconds exactly.
std::string format_stored_time(const UtcTime& time);

// The stored form with "Z" in place of "+00:00".
std::string format_json_time(const UtcTime& time);

// RFC 3339 date-time ("T", "t" or a blank between date and time, a fraction of any length, "Z",
// "z" or an offset up to 23:59), converted to UTC; nothing else reads.
std::optional<UtcTime> parse_rfc3339(std::string_view text);

// A stored time; a text that does not read is the current instant.
UtcTime parse_time_or_now(std::string_view text);

}  // namespace velmora::core
