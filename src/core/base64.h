#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace velmora::core::base64 {

// Standard alphabet (RFC 4648 section 4) with "=" padding, no line breaks.
std::string encode(std::span<const std::uint8_t> bytes);

// Canonical-strict decoding: the length is a multiple of four, "=" stands only where the standard
// puts it, the leftover bits are zero, and nothing else (no white space, no data-URL prefix) is
// accepted. The error says what is wrong and where.
Result<std::vector<std::uint8_t>> decode(std::string_view text);

}  // namespace velmora::core::base64
