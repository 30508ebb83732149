#pragma once

#include <ostream>
#include <string>

#include "color_management/pixel_image.h"
#include "core/result.h"

namespace velmora::color_management {

// Converts the page from the built-in sRGB profile to the printer's ICC profile at `path`
// (perceptual intent), giving a new 8-bit RGB image of the same size. The file is read anew on
// every call. When nothing exists at the path, a warning line goes to `trace` and an unchanged
// copy is the result.
core::Result<PixelImage> apply_printer_profile(const PixelImage& image, const std::string& path,
                                               std::ostream& trace);

}  // namespace velmora::color_management
