#pragma once

#include <string>
#include <system_error>

namespace velmora::core {

// The display text of a file-system failure: the system's message for the code, then the decimal
// code in parentheses, e.g. "No such file or directory (error code 2)".
std::string fs_error_text(const std::error_code& error);
std::string errno_text(int error_number);

}  // namespace velmora::core
