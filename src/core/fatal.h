#pragma once

#include <string_view>

namespace velmora::core {

// A programming fault: reports on standard error and ends the whole process at once, so that no
// task or command continues on broken assumptions.
[[noreturn]] void fatal(std::string_view what);

}  // namespace velmora::core
