#include <string>

#include "printing/page_geometry.h"
#include "printing/page_image.h"
#include "printing/paper_check.h"
#include "printing/print_check.h"
#include "printing/printing_cups.h"
#include "printing/spooler.h"
#include "printing/trace_format.h"

namespace velmora::printing {
namespace {

// The quality of the JPEG that carries a colour-converted page into the document.
constexpr int kConvertedPageQuality = 95;

std::string pair_text(std::int64_t a, std::int64_t b) {
  return std::to_string(a) + "x" + std::to_string(b);
}

void trace_settings(const std::string& name, const PrintSettings& settings, std::ostream& trace) {
  trace << "Printing to printer: " + name + "\n";
  trace << "Print settings: Paper " + float_text(settings.paper_width_mm) + "x" +
               float_text(settings.paper_height_mm) + "mm, Photo " +
               optional_float_text(settings.photo_width_mm) + "x" +
               optional_float_text(settings.photo_height_mm) + "mm, Border " +
               float_text(settings.border_mm) + "mm\n";
  trace << "Creating printer DC with orientation: " + settings.orientation + "\n";
}

using SendStatus = core::Result<void, SendFailure>;

// What is drawn: the page's size, the size it is drawn at, whether its own JPEG goes into the
// document, and its first pixels for the trace.
struct Drawing {
  PixelSize image, size;
  bool embeds_jpeg = false;
  color_management::PixelImage head;
};

// Decodes what the drawing needs of a page that is still a JPEG: nothing but the first pixels
// when the JPEG stands in for them, else the whole page. The document draws a JPEG into any
// rectangle by its transform, so a page stretched to the paper still goes in as it is.
core::Result<Drawing, SendFailure> prepare(PageSource& page, const spooler::DeviceContext& device,
                                           const PrintSettings& settings) {
  Drawing drawing;
  drawing.image = {static_cast<std::int32_t>(page.width), static_cast<std::int32_t>(page.height)};
  const PixelSize paper = paper_pixels(settings.paper_width_mm, settings.paper_height_mm,
                                       device.dpi_x(), device.dpi_y());
  drawing.size = destination_size(drawing.image, paper);
  drawing.embeds_jpeg = !page.jpeg.empty();
  if (!drawing.embeds_jpeg && !page.image) {
    auto decoded = decode_page(page.jpeg);
    if (!decoded) return core::Err{SendFailure("Failed to load image: " + decoded.error(), true)};
    page.image = std::move(decoded->image);
  }
  if (page.image) {
    drawing.head = color_management::first_pixels(*page.image, 4);
  } else {
    auto head = decode_first_pixels(page.jpeg, 4);
    if (!head) return core::Err{SendFailure("Failed to load image: " + head.error(), true)};
    drawing.head = std::move(*head);
  }
  return drawing;
}

// The page as the document takes it: 32-bit pixels, or the JPEG that stands in for them.
spooler::Bitmap bitmap_of(PageSource& page, const Drawing& drawing, std::ostream& trace) {
  spooler::Bitmap bitmap;
  bitmap.width = page.width;
  bitmap.height = page.height;
  // The trace shows the first four pixels before and after the exchange to B, G, R, A order.
  trace << "Original image pixel format: RGBA, size: " + pair_text(page.width, page.height) + "\n";
  trace << "First 16 bytes (RGBA): " + first_bytes_text(color_management::to_rgba8(drawing.head)) +
               "\n";
  trace << "After BGRA conversion, first 16 bytes: " +
               first_bytes_text(color_management::to_bgra8(drawing.head)) + "\n";
  if (drawing.embeds_jpeg) {
    bitmap.jpeg = std::move(page.jpeg);
    return bitmap;
  }
  const color_management::PixelImage& image = *page.image;
  if (page.colour_converted && image.channels == 3 &&
      image.sample == color_management::Sample::U8) {
    // Lossless pixels would make the job several times larger and slower to build.
    if (auto jpeg = encode_jpeg(image.pixels, image.width, image.height, kConvertedPageQuality)) {
      bitmap.jpeg = std::move(*jpeg);
      return bitmap;
    }
  }
  bitmap.bgrx = color_management::to_bgra8(image);
  return bitmap;
}

// Draws the page and ends the page and the document, in that order whatever happens.
SendStatus draw_and_end(spooler::Document& document, PageSource& page, const Drawing& drawing,
                        const spooler::DeviceContext& device, const PrintSettings& settings,
                        std::ostream& trace) {
  const PixelSize image = drawing.image;
  const PixelSize size = drawing.size;
  spooler::Bitmap bitmap = bitmap_of(page, drawing, trace);
  trace << "Received image size: " + pair_text(image.width, image.height) + " pixels\n";
  trace << "Printer DPI: " + pair_text(device.dpi_x(), device.dpi_y()) + "\n";
  trace << "Target paper size: " + float_text(settings.paper_width_mm) + "x" +
               float_text(settings.paper_height_mm) + "mm\n";
  trace << "Calculated print size: " + pair_text(size.width, size.height) +
               " pixels (based on paper size and printer DPI)\n";
  const Position at = placed({device.horzres(), device.vertres()},
                             {round_to_int(static_cast<float>(device.offset_x())),
                              round_to_int(static_cast<float>(device.offset_y()))},
                             size);
  trace << "Drawing image at position: (" + std::to_string(at.left) + ", " +
               std::to_string(at.top) + "), size: " + pair_text(size.width, size.height) + "\n";
  trace << "StretchDIBits parameters:\n";
  trace << "  Destination: (" + std::to_string(at.left) + ", " + std::to_string(at.top) +
               "), size: " + pair_text(size.width, size.height) + "\n";
  trace << "  Source: (0, 0), size: " + pair_text(image.width, image.height) + "\n";
  trace << "  Page size: " + pair_text(device.horzres(), device.vertres()) + "\n";

  const int lines = document.draw(std::move(bitmap), at.left, at.top, size.width, size.height);
  if (lines == 0) {
    document.end_page();
    document.end_document();
    return core::Err{SendFailure("Failed to draw image to printer device, return value: " +
                                 std::to_string(lines))};
  }
  trace << "StretchDIBits succeeded, lines copied: " + std::to_string(lines) + "\n";
  const bool page_ended = document.end_page();
  const bool document_ended = document.end_document();
  if (!page_ended) return core::Err{SendFailure("Failed to end print page")};
  if (!document_ended) return core::Err{SendFailure("Failed to end print document")};
  return {};
}

}  // namespace

SendStatus send_image_to_printer(PageSource page, const std::string& printer_name,
                                 const PrintSettings& settings, std::ostream& trace) {
  trace_settings(printer_name, settings, trace);
  const spooler::Paper paper{settings.paper_width_mm, settings.paper_height_mm};
  const auto device = spooler::DeviceContext::open(printer_name, paper);
  if (!device) {
    // The scheduler answers "no such printer" also when it cannot be reached at all.
    if (auto cause = print_service_failure()) {
      return core::Err{SendFailure("Failed to create printer device context: " + *cause)};
    }
    return core::Err{SendFailure("Failed to create printer device context")};
  }
  if (device->dpi_x() <= 0 || device->dpi_y() <= 0) {
    return core::Err{SendFailure("Failed to get printer DPI")};
  }
  if (auto refusal = paper_refusal(printer_name, paper, *device)) {
    return core::Err{SendFailure("Failed to print: " + *refusal, true)};
  }
  if (device->horzres() <= 0 || device->vertres() <= 0) {
    return core::Err{SendFailure("Failed to get printable area from printer")};
  }
  auto drawing = prepare(page, *device, settings);
  if (!drawing) return core::Err{std::move(drawing).error()};
  const auto document = spooler::Document::start(*device, PRINT_DOCUMENT_NAME,
                                                 {.colour_converted = page.colour_converted});
  if (!document) return core::Err{SendFailure("Failed to start print document")};
  if (!document->start_page()) {
    document->end_document();
    return core::Err{SendFailure("Failed to start print page")};
  }
  return draw_and_end(*document, page, *drawing, *device, settings, trace);
}

}  // namespace velmora::printing
