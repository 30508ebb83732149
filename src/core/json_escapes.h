#pragma once

#include <string>
#include <string_view>

namespace velmora::core {

// JSON text with every "\u" escape of a lone UTF-16 surrogate (one not in a high-low pair)
// replaced by the escape of U+FFFD, as invalid text is replaced elsewhere. A page's
// JSON.stringify writes such escapes for a string cut inside a pair; the JSON reader refuses them.
std::string replace_lone_surrogates(std::string_view json);

}  // namespace velmora::core
