#pragma once

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "core/times.h"

namespace velmora::core::json_read {

using Json = nlohmann::json;

// What a JSON value is, for messages: `integer 70000`, `string "abc"`, `null`.
std::string describe(const Json& value);

// "invalid type: {found}, expected {expected}"
Err<std::string> mismatch(const Json& value, std::string_view expected);

// "invalid value: {found}, expected {expected}": the right type, outside the accepted range.
Err<std::string> out_of_range(const Json& value, std::string_view expected);

// The nearest 32-bit float; magnitudes past the float range round to infinity.
float nearest_float(double value);

template <class T>
struct Reader;

// Reads a JSON value as T; the error explains what was found and what was expected.
template <class T>
Result<T> read(const Json& value) {
  return Reader<T>::read(value);
}

template <>
struct Reader<std::string> {
  static Result<std::string> read(const Json& value) {
    if (!value.is_string()) return mismatch(value, "a string");
    return value.get<std::string>();
  }
};

template <>
struct Reader<bool> {
  static Result<bool> read(const Json& value) {
    if (!value.is_boolean()) return mismatch(value, "a boolean");
    return value.get<bool>();
  }
};

// Whole numbers: a JSON number written without fraction or exponent, within the type's range.
template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct Reader<T> {
  static Result<T> read(const Json& value) {
    constexpr auto lo = std::numeric_limits<T>::min();
    constexpr auto hi = std::numeric_limits<T>::max();
    const std::string expected =
        "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    if (value.is_number_unsigned()) {
      const auto v = value.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(hi)) return out_of_range(value, expected);
      return static_cast<T>(v);
    }
    if (value.is_number_integer()) {
      const auto v = value.get<std::int64_t>();
      if (v < static_cast<std::int64_t>(lo) || (v > 0 && static_cast<std::uint64_t>(v) > hi)) {
        return out_of_range(value, expected);
      }
      return static_cast<T>(v);
    }
    return mismatch(value, expected);
  }
};

template <>
struct Reader<float> {
  static Result<float> read(const Json& value) {
    if (!value.is_number()) return mismatch(value, "a number");
    if (value.is_number_unsigned()) return static_cast<float>(value.get<std::uint64_t>());
    if (value.is_number_integer()) return static_cast<float>(value.get<std::int64_t>());
    return nearest_float(value.get<double>());
  }
};

template <>
struct Reader<UtcTime> {
  static Result<UtcTime> read(const Json& value) {
    if (!value.is_string()) return mismatch(value, "an RFC 3339 date-time");
    const auto time = parse_rfc3339(value.get_ref<const std::string&>());
    if (!time) return out_of_range(value, "an RFC 3339 date-time");
    return *time;
  }
};

template <>
struct Reader<double> {
  static Result<double> read(const Json& value) {
    if (!value.is_number()) return mismatch(value, "a number");
    return value.get<double>();
  }
};

template <class T>
struct Reader<std::optional<T>> {
  static Result<std::optional<T>> read(const Json& value) {
    if (value.is_null()) return std::optional<T>{};
    auto inner = Reader<T>::read(value);
    if (!inner) return Err{std::move(inner).error()};
    return std::optional<T>{std::move(*inner)};
  }
};

template <class T>
struct Reader<std::vector<T>> {
  static Result<std::vector<T>> read(const Json& value) {
    if (!value.is_array()) return mismatch(value, "an array");
    std::vector<T> items;
    items.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
      auto item = Reader<T>::read(value[i]);
      if (!item) return Err{"element " + std::to_string(i) + ": " + std::move(item).error()};
      items.push_back(std::move(*item));
    }
    return items;
  }
};

template <class T>
inline constexpr bool is_optional_v = false;
template <class T>
inline constexpr bool is_optional_v<std::optional<T>> = true;

// A record is either an object keyed by field name (any order, unknown keys ignored, optional
// fields absent or null) or an array of exactly one value per field, in field order.
template <Record T>
struct Reader<T> {
  static Result<T> read(const Json& value) {
    if (value.is_object()) return read_keyed(value);
    if (value.is_array()) {
      if (value.size() != field_count<T>()) {
        return Err{std::string(T::record_name) + ": invalid length " +
                   std::to_string(value.size()) + ", expected an array of " +
                   std::to_string(field_count<T>()) + " fields"};
      }
      return read_positional(value);
    }
    return mismatch(value, std::string(T::record_name) + " as an object or an array of " +
                               std::to_string(field_count<T>()) + " fields");
  }

 private:
  // The array form: element i is field i.
  static Result<T> read_positional(const Json& value) {
    T record{};
    std::string error;
    std::apply(
        [&](const auto&... fields) {
          std::size_t index = 0;
          // Stops at the first failing field, so its error is the one reported.
          (read_value(value[index++], fields, record, error) && ...);
        },
        T::fields());
    if (!error.empty()) return Err{std::move(error)};
    return record;
  }

  // The object form: the present keys are examined in sorted key order, and only once all of
  // them are accepted is a missing field reported, the first in field order.
  static Result<T> read_keyed(const Json& value) {
    T record{};
    std::string error;
    for (const auto& entry : value.items()) {  // an object's keys come sorted
      const Json& item = entry.value();
      for_field(entry.key(), [&](const auto& field) { read_value(item, field, record, error); });
      if (!error.empty()) return Err{std::move(error)};
    }
    std::apply([&](const auto&... fields) { (check_present(value, fields, error) && ...); },
               T::fields());
    if (!error.empty()) return Err{std::move(error)};
    return record;
  }

  // Calls `visit` with the field named `name`, if there is one.
  template <class Visit>
  static void for_field(std::string_view name, Visit&& visit) {
    std::apply(
        [&](const auto&... fields) {
          (void)((fields.name == name && (visit(fields), true)) || ...);
        },
        T::fields());
  }

  template <class F>
  static bool check_present(const Json& value, const F& field, std::string& error) {
    using Member = std::remove_reference_t<decltype(std::declval<T&>().*(field.member))>;
    if (is_optional_v<Member> || value.contains(field.name)) return true;
    error = std::string(T::record_name) + ": missing field `" + std::string(field.name) + "`";
    return false;
  }

  template <class F>
  static bool read_value(const Json& item, const F& field, T& record, std::string& error) {
    using Member = std::remove_reference_t<decltype(record.*(field.member))>;
    auto read_value = Reader<Member>::read(item);
    if (!read_value) {
      error = std::string(T::record_name) + ", field `" + std::string(field.name) +
              "`: " + std::move(read_value).error();
      return false;
    }
    record.*(field.member) = std::move(*read_value);
    return true;
  }
};

}  // namespace velmora::core::json_read
