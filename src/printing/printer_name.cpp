/*
 * Trims text by code point, not by byte, so multi-byte spaces are recognised and no character is
 * cut in half. trim_white_space decodes forwards from the front, then finds each last character by
 * stepping back over continuation bytes. It returns a view into the caller's text, while
 * trim_printer_name returns a copy.
 */
#include "printing/printer_name.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace velmora::printing {
namespace {

// Code points with the Unicode White_Space property.
bool is_white_space(char32_t c) {
  static constexpr std::array<char32_t, 8> kOthers = {0x85,   0xA0,   0x1680, 0x2028,
                                                      0x2029, 0x202F, 0x205F, 0x3000};
  if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || (c >= 0x2000 && c <= 0x200A)) return true;
  return std::ranges::find(kOthers, c) != kOthers.end();
}

// The code point starting at `at` and its length in bytes; invalid bytes count as one non-space
// character.
std::pair<char32_t, std::size_t> decode_at(std::string_view text, std::size_t at) {
  const auto lead = static_cast<std::uint8_t>(text[at]);
  const std::size_t length = lead < 0x80    ? 1
                             : lead >= 0xF0 ? 4
                             : lead >= 0xE0 ? 3
                             : lead >= 0xC0 ? 2
                                            : 0;
  // Length 0 means a stray continuation byte. U+FFFD is not white space, so trimming stops at
  // broken text and keeps it.
  if (length == 0 || at + length > text.size()) return {0xFFFD, 1};
  // The mask keeps the payload bits of the lead byte. E3 80 80 starts as 3, and two shifts by 6
  // make it 0x3000, the ideographic space.
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(text[at + i]);
    if ((next & 0xC0) != 0x80) return {0xFFFD, 1};
    c = (c << 6) | (next & 0x3F);
  }
  return {c, length};
}

// The start of the last code point before `end`.
std::size_t previous_start(std::string_view text, std::size_t end) {
  // `end` must be above 0. The loop steps back three bytes at most, as a code point has no more
  // than four.
  std::size_t at = end - 1;
  while (at > 0 && end - at < 4 && (static_cast<std::uint8_t>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto [c, length] = decode_at(text, begin);
    if (!is_white_space(c)) break;
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t start = previous_start(text, end);
    const auto [c, length] = decode_at(text, start);
    // The character must end exactly at `end`. In a space followed by a stray 0x80, the space is
    // found but ends one byte early, so both bytes stay.
    if (start + length != end || !is_white_space(c)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string trim_printer_name(std::string_view name) {
  while (!name.empty() && name.back() == '\0') name.remove_suffix(1);
  // The NULs had to go first: in "Office \0" the NUL would otherwise shield the space before it.
  return std::string(trim_white_space(name));
}

}  // namespace velmora::printing
