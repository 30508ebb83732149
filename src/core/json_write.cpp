/*
 * Turns a float or a JSON tree into what a reply prints; json_text calls both functions where its
 * directly written text must match.
 */
#include "core/json_write.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace velmora::core::json_write {

OrderedJson float_value(float value) {
  if (!std::isfinite(value)) return nullptr;
  char text[32];
  // The last byte is held back for the terminator: to_chars writes none and strtod needs one.
  const auto end = std::to_chars(text, text + sizeof text - 1, value).ptr;
  *end = '\0';
  return std::strtod(text, nullptr);
}

std::string to_text(const OrderedJson& value) {
  return value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

}  // namespace velmora::core::json_write
