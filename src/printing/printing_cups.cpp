#include "printing/printing_cups.h"

#include "color_management/color_management.h"
#include "core/base64.h"
#include "printing/page_image.h"
#include "printing/printer_name.h"

namespace velmora::printing {
namespace {

using color_management::PixelImage;

std::string size_text(std::uint32_t width, std::uint32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// The page in the printer's colours when a profile is set; says whether the colours changed. A
// profile that cannot be used is the error: the user asked for the printer's colours.
core::Result<bool> convert_for_printer(PixelImage& image, const PrintSettings& settings,
                                       std::ostream& trace) {
  if (!settings.printer_icc_path) {
    trace << "No printer ICC profile specified, using original image\n";
    return false;
  }
  const std::string& path = *settings.printer_icc_path;
  trace << "Performing color conversion from sRGB to printer ICC profile: " + path + "\n";
  auto converted = color_management::apply_printer_profile(image, path);
  if (!converted) return core::Err{std::move(converted).error()};
  const bool changed = converted->pixels != image.pixels || converted->channels != image.channels;
  image = std::move(*converted);
  trace << "Color conversion completed successfully\n";
  return changed;
}

}  // namespace

core::Status print_photo_cups(const std::string& image_base64, const PrintSettings& settings,
                              std::ostream& trace) {
  auto bytes = core::base64::decode(image_base64);
  if (!bytes) return core::Err{"Failed to decode base64 image: " + bytes.error()};
  trace << "Decoded image data size: " + std::to_string(bytes->size()) + " bytes\n";

  auto page = decode_page(*bytes);
  if (!page) return core::Err{"Failed to load image: " + page.error()};
  trace << "Loaded image: " + size_text(page->image.width, page->image.height) +
               ", color type: " + color_management::layout_name(page->image) + "\n";

  const std::string name = trim_printer_name(settings.printer_name);
  if (name.empty()) return core::Err{std::string("Printer name is required")};

  // Transparent parts show the paper, as they show the page behind them on screen.
  page->image = color_management::flattened_onto_white(std::move(page->image));
  const auto converted = convert_for_printer(page->image, settings, trace);
  if (!converted) return core::Err{converted.error()};
  PageSource source{page->image, {}, *converted};
  if (page->is_jpeg && !*converted) source.jpeg = std::move(*bytes);
  auto printed = send_image_to_printer(std::move(source), name, settings, trace);
  if (!printed && printed.error().refusal) return core::Err{printed.error().text};
  if (!printed) return core::Err{"Printing failed: " + printed.error().text};
  return {};
}

}  // namespace velmora::printing
