#pragma once

#include <optional>
#include <string>

#include "core/result.h"
#include "printing/print_settings.h"

namespace velmora::printing {

// Why the scheduler cannot be asked ("the print service is not reachable (…)", or that it did
// not answer in time), or nothing when it answers.
std::optional<std::string> print_service_failure();

// What the print of these settings needs and the scheduler can tell at once: a reachable print
// service, an installed printer of that name with a resolution, paper it takes, and, with a
// profile, one that takes the page's colours. The error is the first cause found, in words the
// user can act on; nothing is printed.
core::Status check_print(const PrintSettings& settings);

}  // namespace velmora::printing
