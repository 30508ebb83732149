#pragma once

#include <string>

#include "core/result.h"

namespace velmora::color_management {

// Whether the file at `path` can take a print's colours: a readable ICC profile of RGB colours
// that sRGB pages convert to. The error says what is wrong with it in words the user can act on
// ("the profile … is a CMYK profile; choose an RGB printer profile"). Reads the file whole.
core::Status check_printer_profile(const std::string& path);

}  // namespace velmora::color_management
