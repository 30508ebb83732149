#pragma once

#include <filesystem>

namespace velmora::testing {

// ICC profiles made with Little CMS for tests and benchmarks.
// An RGB display profile with wider primaries than sRGB (matrix and curves).
void write_matrix_rgb_profile(const std::filesystem::path& path);
// An RGB printer profile (output class, Lab connection space, 17-point lookup tables), shaped
// like those of photo printers.
void write_clut_printer_profile(const std::filesystem::path& path);
// A grey profile, which an RGB page cannot be converted to.
void write_grey_profile(const std::filesystem::path& path);

}  // namespace velmora::testing
