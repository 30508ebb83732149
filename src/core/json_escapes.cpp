/*
 * Copies JSON text from backslash to backslash, rewriting only the escapes of unpaired surrogates.
 * It does not parse the JSON and leaves malformed escapes as they are.
 */
#include "core/json_escapes.h"

#include <charconv>
#include <optional>

namespace velmora::core {
namespace {

constexpr std::string_view REPLACEMENT = "\\ufffd";
constexpr std::size_t ESCAPE_LENGTH = 6;  // "\uXXXX"

// The code unit of the "\uXXXX" escape at `at`, if there is one.
std::optional<unsigned> unit_at(std::string_view text, std::size_t at) {
  // The length test also guarantees that the four digits read below lie inside the text.
  if (at + ESCAPE_LENGTH > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
    return std::nullopt;
  }
  unsigned unit = 0;
  const char* begin = text.data() + at + 2;
  const auto [end, error] = std::from_chars(begin, begin + 4, unit, 16);
  if (error != std::errc() || end != begin + 4) return std::nullopt;
  return unit;
}

bool is_high(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string replace_lone_surrogates(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  std::size_t at = 0;
  while (at < json.size()) {
    const std::size_t slash = json.find('\\', at);
    if (slash == std::string_view::npos) break;
    out.append(json.substr(at, slash - at));
    const auto unit = unit_at(json, slash);
    if (!unit) {
      // Another escape, or a backslash the reader refuses anyway: its two characters unchanged.
      out.append(json.substr(slash, 2));
      // Stepping over both characters keeps an escaped backslash followed by "ud800" from being
      // taken for a surrogate.
      at = slash + 2;
      continue;
    }
    const auto next = unit_at(json, slash + ESCAPE_LENGTH);
    if (is_high(*unit) && next && is_low(*next)) {
      out.append(json.substr(slash, 2 * ESCAPE_LENGTH));
      at = slash + 2 * ESCAPE_LENGTH;
    } else {
      out.append(is_high(*unit) || is_low(*unit) ? REPLACEMENT : json.substr(slash, ESCAPE_LENGTH));
      // Only one escape is consumed, so a high surrogate right after a lone one can still start a
      // pair of its own.
      at = slash + ESCAPE_LENGTH;
    }
  }
  if (at < json.size()) out.append(json.substr(at));
  return out;
}

}  // namespace velmora::core
