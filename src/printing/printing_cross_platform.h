#pragma once

#include <string>

#include "core/result.h"
#include "printing/print_settings.h"

namespace velmora::printing {

// The print command's entry: prints the page on this platform's spooler, tracing to standard
// output.
core::Status print_photo_cross_platform(const std::string& image_base64,
                                        const PrintSettings& settings);

}  // namespace velmora::printing
