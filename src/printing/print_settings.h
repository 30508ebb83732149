#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "core/record.h"

namespace velmora::printing {

// One print job as the page describes it. The print path acts on the printer name, the paper size
// and the profile path; the photo size, border and orientation only reach its trace; the other
// fields are part of the argument contract without being read.
struct PrintSettings {
  std::string printer_name;
  float paper_width_mm = 0;
  float paper_height_mm = 0;
  std::optional<float> photo_width_mm;
  std::optional<float> photo_height_mm;
  float border_mm = 0;
  std::string color_mode;
  std::string orientation;
  std::string fit_mode;
  std::int32_t brightness = 0;
  std::int32_t contrast = 0;
  std::int32_t saturation = 0;
  std::optional<std::int32_t> dpi;
  std::optional<std::int32_t> printer_dpi_x;
  std::optional<std::int32_t> printer_dpi_y;
  std::optional<std::string> printer_icc_path;

  static constexpr std::string_view record_name = "PrintSettings";
  static constexpr auto fields() {
    using core::field;
    using S = PrintSettings;
    return std::tuple{field("printer_name", &S::printer_name),
                      field("paper_width_mm", &S::paper_width_mm),
                      field("paper_height_mm", &S::paper_height_mm),
                      field("photo_width_mm", &S::photo_width_mm),
                      field("photo_height_mm", &S::photo_height_mm),
                      field("border_mm", &S::border_mm),
                      field("color_mode", &S::color_mode),
                      field("orientation", &S::orientation),
                      field("fit_mode", &S::fit_mode),
                      field("brightness", &S::brightness),
                      field("contrast", &S::contrast),
                      field("saturation", &S::saturation),
                      field("dpi", &S::dpi),
                      field("printer_dpi_x", &S::printer_dpi_x),
                      field("printer_dpi_y", &S::printer_dpi_y),
                      field("printer_icc_path", &S::printer_icc_path)};
  }
};

}  // namespace velmora::printing
