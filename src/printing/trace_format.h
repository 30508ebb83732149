#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace velmora::printing {

// The shortest text that reads back as the same float, without a point for whole numbers:
// 215.9, 25.4, 216.
std::string float_text(float value);

// An optional size: "None", or "Some(127.0)" with at least one decimal place.
std::string optional_float_text(std::optional<float> value);

// Up to the first sixteen bytes as "[255, 12, 40]".
std::string first_bytes_text(std::span<const std::uint8_t> bytes);

}  // namespace velmora::printing
