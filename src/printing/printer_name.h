#pragma once

#include <string>
#include <string_view>

namespace velmora::printing {

// Removes leading and trailing Unicode white space from UTF-8 text.
std::string_view trim_white_space(std::string_view text);

// The printer name a print uses: trailing NUL characters removed, then surrounding white space.
std::string trim_printer_name(std::string_view name);

}  // namespace velmora::printing
