#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/record.h"
#include "core/times.h"

namespace velmora::core::json_write {

// Replies keep a record's keys in its field order.
using OrderedJson = nlohmann::ordered_json;

// The double whose shortest text is the float's own shortest text, so a 32-bit value shows the
// digits it has (914.39996), not those of its binary expansion (914.3999633789062). Non-finite
// values are written as null.
OrderedJson float_value(float value);

// The text a reply travels as: compact, UTF-8 kept as it is, and any byte that is not well-formed
// UTF-8 replaced by U+FFFD.
std::string to_text(const OrderedJson& value);

template <class T>
OrderedJson write(const T& value);

template <class T>
struct Writer {
  static OrderedJson write(const T& value) { return OrderedJson(value); }
};

template <>
struct Writer<float> {
  static OrderedJson write(float value) { return float_value(value); }
};

template <>
struct Writer<UtcTime> {
  static OrderedJson write(const UtcTime& value) { return format_json_time(value); }
};

template <class T>
struct Writer<std::optional<T>> {
  static OrderedJson write(const std::optional<T>& value) {
    return value ? Writer<T>::write(*value) : OrderedJson(nullptr);
  }
};

template <class T>
struct Writer<std::vector<T>> {
  static OrderedJson write(const std::vector<T>& items) {
    OrderedJson array = OrderedJson::array();
    for (const auto& item : items) array.push_back(Writer<T>::write(item));
    return array;
  }
};

template <Record T>
struct Writer<T> {
  static OrderedJson write(const T& record) {
    OrderedJson object = OrderedJson::object();
    std::apply(
        [&](const auto&... fields) {
          ((object[std::string(fields.name)] = json_write::write(record.*(fields.member))), ...);
        },
        T::fields());
    return object;
  }
};

template <class T>
OrderedJson write(const T& value) {
  return Writer<T>::write(value);
}

}  // namespace velmora::core::json_write
