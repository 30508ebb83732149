/*
 * Supplies the wording of JSON reading errors and the narrowing of doubles to floats for the
 * readers in the header. Both error makers describe the value found and differ only in their
 * opening words.
 */
#include "core/json_read.h"

#include <cfloat>
#include <cmath>

#include "core/utf8.h"

namespace velmora::core::json_read {

namespace {

// Page texts arrive well-formed, but a text from anywhere else must not make the message throw.
std::string json_string(std::string_view text) {
  return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::string describe(const Json& value) {
  constexpr std::size_t kShown = 40;
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean ") + (value.get<bool>() ? "true" : "false");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer " + value.dump();
    case Json::value_t::number_float:
      return "floating point " + value.dump();
    case Json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      // The limit counts bytes, and so does the length shown: a longer text is cut, but the
      // message still gives its full size.
      if (text.size() <= kShown) return "string " + json_string(text);
      return "string " + json_string(utf8_prefix(text, kShown)) + "... (" +
             std::to_string(text.size()) + " bytes)";
    }
    case Json::value_t::array:
      return "an array of " + std::to_string(value.size()) + " elements";
    case Json::value_t::object:
      return "an object";
    default:
      return "a binary value";
  }
}

Err<std::string> mismatch(const Json& value, std::string_view expected) {
  return Err{"invalid type: " + describe(value) + ", expected " + std::string(expected)};
}

Err<std::string> out_of_range(const Json& value, std::string_view expected) {
  return Err{"invalid value: " + describe(value) + ", expected " + std::string(expected)};
}

// Settles by hand the cases a plain cast leaves open, since C++ defines no result for a finite
// double beyond the float range.
float nearest_float(double value) {
  // Half an ulp above FLT_MAX is where round-to-nearest reaches infinity.
  constexpr double kOverflow = static_cast<double>(FLT_MAX) + 0x1p103;
  // So 1e39 becomes infinity and -1e39 negative infinity.
  if (std::isfinite(value) && std::fabs(value) >= kOverflow) {
    return std::signbit(value) ? -INFINITY : INFINITY;
  }
  // Between FLT_MAX and the threshold the nearest float is still FLT_MAX, as for 3.4028235e38.
  if (std::isfinite(value) && std::fabs(value) > FLT_MAX) return std::copysign(FLT_MAX, value);
  // Infinity and NaN skip both tests above and stay what they are in the cast.
  return static_cast<float>(value);
}

}  // namespace velmora::core::json_read
