/*
 * Renders floats, optional floats and leading bytes as short text.
 */
#include "printing/trace_format.h"

#include <algorithm>
#include <charconv>

namespace velmora::printing {

std::string float_text(float value) {
  char buffer[32];
  // No terminating null is written, so the returned end pointer bounds the text.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string optional_float_text(std::optional<float> value) {
  if (!value) return "None";
  std::string text = float_text(*value);
  // 127 has none of these characters and becomes 127.0; the e leaves 1e+10 alone, the n leaves inf
  // and nan.
  if (text.find_first_of(".en") == std::string::npos) text += ".0";
  return "Some(" + text + ")";
}

std::string first_bytes_text(std::span<const std::uint8_t> bytes) {
  std::string text = "[";
  const std::size_t count = std::min<std::size_t>(bytes.size(), 16);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(bytes[i]);
  }
  return text + "]";
}

}  // namespace velmora::printing
