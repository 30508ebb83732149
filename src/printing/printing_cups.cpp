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

// The page in the printer's colours; says whether the colours changed. A profile that cannot be
// used is the error: the user asked for the printer's colours.
core::Result<bool> convert_for_printer(PixelImage& image, const std::string& path,
                                       std::ostream& trace) {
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

  // Without a conversion a JPEG goes into the job as it is: its pixels are never needed.
  auto page = load_page(*bytes, settings.printer_icc_path.has_value());
  if (!page) return core::Err{"Failed to load image: " + page.error()};
  trace << "Loaded image: " + size_text(page->width, page->height) +
               ", color type: " + page->layout + "\n";

  const std::string name = trim_printer_name(settings.printer_name);
  if (name.empty()) return core::Err{std::string("Printer name is required")};

  PageSource source{page->width, page->height, std::move(page->image), {}, false};
  // Transparent parts show the paper, as they show the page behind them on screen.
  if (source.image)
    *source.image = color_management::flattened_onto_white(std::move(*source.image));
  if (!settings.printer_icc_path) {
    trace << "No printer ICC profile specified, using original image\n";
  } else {
    const auto converted = convert_for_printer(*source.image, *settings.printer_icc_path, trace);
    if (!converted) return core::Err{converted.error()};
    source.colour_converted = *converted;
  }
  if (page->is_jpeg && !source.colour_converted) source.jpeg = std::move(*bytes);
  auto printed = send_image_to_printer(std::move(source), name, settings, trace);
  if (!printed && printed.error().refusal) return core::Err{printed.error().text};
  if (!printed) return core::Err{"Printing failed: " + printed.error().text};
  return {};
}

}  // namespace velmora::printing
