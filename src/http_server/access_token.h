#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace velmora::http_server {

// The query parameter that carries the token: the phone address names it, the page repeats it.
inline constexpr std::string_view TOKEN_PARAMETER = "token";

// A new secret of 128 bits from the system's random source, as 32 lower-case hex digits; the
// system's text when the source cannot be read.
core::Result<std::string> new_access_token();

// Compares in a time that does not depend on where the texts first differ.
bool token_matches(std::string_view expected, std::string_view given);

}  // namespace velmora::http_server
