#pragma once

#include <string>

#include "color_management/pixel_image.h"
#include "core/result.h"

namespace velmora::color_management {

// Converts the page from the built-in sRGB profile to the printer's ICC profile at `path`
// (perceptual intent), giving a new 8-bit RGB image of the same size. The file is read anew on
// every call. A profile that cannot be had (nothing at the path, unreadable, not a profile, or
// one Little CMS cannot convert RGB to) is an error that names the path and the cause: a print
// asked in the printer's colours is not made in others.
core::Result<PixelImage> apply_printer_profile(const PixelImage& image, const std::string& path);

}  // namespace velmora::color_management
