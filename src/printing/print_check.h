#pragma once

#include <string>

#include "core/result.h"
#include "printing/print_settings.h"

namespace velmora::printing {

// The cause given when the scheduler cannot be asked at all.
inline constexpr const char* PRINT_SERVICE_UNREACHABLE = "the print service is not reachable";

// True when the scheduler answers.
bool print_service_reachable();

// What the print of these settings needs and the scheduler can tell at once: a reachable print
// service, an installed printer of that name with a resolution, paper it takes, and, with a
// profile, one that takes the page's colours. The error is the first cause found, in words the
// user can act on; nothing is printed.
core::Status check_print(const PrintSettings& settings);

}  // namespace velmora::printing
