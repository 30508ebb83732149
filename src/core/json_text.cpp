#include "core/json_text.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "core/json_write.h"
#include "core/utf8.h"

namespace velmora::core::json_text {
namespace {

// What a byte becomes inside a JSON string: empty for itself, else its escape.
using EscapeTable = std::array<std::string_view, 256>;

constexpr EscapeTable make_escapes() {
  constexpr std::string_view CONTROLS[0x20] = {
      "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
      "\\b",     "\\t",     "\\n",     "\\u000b", "\\f",     "\\r",     "\\u000e", "\\u000f",
      "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
      "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f"};
  EscapeTable table{};
  for (std::size_t byte = 0; byte < 0x20; ++byte) table[byte] = CONTROLS[byte];
  table['"'] = "\\\"";
  table['\\'] = "\\\\";
  return table;
}

constexpr EscapeTable ESCAPES = make_escapes();

// Whether any of the eight bytes at `bytes` needs an escape: a control character, '"' or '\\'.
// Most text has none, and is then copied eight bytes at a time.
bool escape_among_eight(const char* bytes) {
  constexpr std::uint64_t ONES = 0x0101010101010101;
  constexpr std::uint64_t HIGH = 0x8080808080808080;
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  const auto has_zero = [&](std::uint64_t v) { return ((v - ONES) & ~v & HIGH) != 0; };
  const bool control = ((word - ONES * 0x20) & ~word & HIGH) != 0;
  return control || has_zero(word ^ (ONES * '"')) || has_zero(word ^ (ONES * '\\'));
}

}  // namespace

void append_string(std::string& out, std::string_view text) {
  // Text that is not well-formed UTF-8 is rare: the tree's own writer replaces it, so that the
  // replacement is exactly the usual one.
  if (!is_valid_utf8(text)) {
    out += json_write::to_text(json_write::OrderedJson(text));
    return;
  }
  out += '"';
  std::size_t plain = 0;  // the start of the bytes not yet copied
  for (std::size_t at = 0; at < text.size();) {
    if (at + 8 <= text.size() && !escape_among_eight(text.data() + at)) {
      at += 8;
      continue;
    }
    const std::string_view escape = ESCAPES[static_cast<std::uint8_t>(text[at])];
    if (!escape.empty()) {
      out.append(text, plain, at - plain);
      out += escape;
      plain = at + 1;
    }
    ++at;
  }
  out.append(text, plain);
  out += '"';
}

void append_float(std::string& out, float value) {
  out += json_write::to_text(json_write::float_value(value));
}

void append_time(std::string& out, const UtcTime& time) {
  out += '"';
  out += format_json_time(time);
  out += '"';
}

}  // namespace velmora::core::json_text
