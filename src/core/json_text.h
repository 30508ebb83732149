#pragma once

#include <array>
#include <charconv>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/record.h"
#include "core/times.h"

// JSON text written straight from values: byte for byte the text of json_write::to_text over the
// tree json_write::write builds (keys in field order, floats in their own 32-bit digits, non-finite
// floats as null, invalid UTF-8 replaced), without building that tree. For large replies, where
// the tree costs several times what reading the rows does.
namespace velmora::core {

// One whole JSON value as text, well-formed UTF-8. Large replies take this form: it reaches the
// page without a JSON tree being built and dumped.
struct JsonText {
  explicit JsonText(std::string json) : text(std::move(json)) {}
  std::string text;
};

}  // namespace velmora::core

namespace velmora::core::json_text {

void append_string(std::string& out, std::string_view text);
void append_float(std::string& out, float value);
void append_time(std::string& out, const UtcTime& time);

template <class T>
struct Writer;

template <class T>
void append(std::string& out, const T& value) {
  Writer<T>::append(out, value);
}

template <class T>
std::string write(const T& value) {
  std::string out;
  append(out, value);
  return out;
}

template <>
struct Writer<bool> {
  static void append(std::string& out, bool value) { out += value ? "true" : "false"; }
};

template <std::integral T>
struct Writer<T> {
  static void append(std::string& out, T value) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  }
};

template <>
struct Writer<std::string> {
  static void append(std::string& out, const std::string& value) { append_string(out, value); }
};

template <>
struct Writer<float> {
  static void append(std::string& out, float value) { append_float(out, value); }
};

template <>
struct Writer<UtcTime> {
  static void append(std::string& out, const UtcTime& value) { append_time(out, value); }
};

template <class T>
struct Writer<std::optional<T>> {
  static void append(std::string& out, const std::optional<T>& value) {
    if (value) {
      Writer<T>::append(out, *value);
    } else {
      out += "null";
    }
  }
};

template <class T>
struct Writer<std::vector<T>> {
  static void append(std::string& out, const std::vector<T>& items) {
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i != 0) out += ',';
      Writer<T>::append(out, items[i]);
    }
    out += ']';
  }
};

template <Record T>
struct Writer<T> {
  static void append(std::string& out, const T& record) {
    if constexpr (field_count<T>() == 0) {
      out += "{}";
    } else {
      const auto& keys = prefixes();
      std::size_t at = 0;
      std::apply(
          [&](const auto&... fields) {
            ((out += keys[at++], json_text::append(out, record.*(fields.member))), ...);
          },
          T::fields());
      out += '}';
    }
  }

 private:
  // What comes before each value: "{" or ",", the key and ":", written once.
  static const std::array<std::string, field_count<T>()>& prefixes() {
    static const auto written = [] {
      std::array<std::string, field_count<T>()> keys;
      std::size_t at = 0;
      const auto write_key = [&](std::string_view name) {
        keys[at] = at == 0 ? "{" : ",";
        append_string(keys[at], name);
        keys[at++] += ':';
      };
      std::apply([&](const auto&... fields) { (write_key(fields.name), ...); }, T::fields());
      return keys;
    }();
    return written;
  }
};

}  // namespace velmora::core::json_text
