#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "color_management/pixel_image.h"
#include "core/result.h"
#include "printing/print_settings.h"

namespace velmora::printing {

// The document name of every print job.
inline constexpr const char* PRINT_DOCUMENT_NAME = "Photo Print";

// The page as it goes to the printer.
struct PageSource {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // The pixels; absent while only the JPEG below is known, which is then decoded if needed.
  std::optional<color_management::PixelImage> image;
  // The page's own JPEG, when it can stand in for the pixels; else empty.
  std::vector<std::uint8_t> jpeg;
  bool colour_converted = false;
};

// Decodes the page, checks the printer name, converts to the printer's profile when one is set
// and prints it; progress lines go to `trace`.
core::Status print_photo_cups(const std::string& image_base64, const PrintSettings& settings,
                              std::ostream& trace);

// Why a page did not reach the printer. A refusal (a print the printer cannot make as asked, left
// before any job exists) reaches the caller as it stands; any other failure is the printer's.
struct SendFailure {
  SendFailure() = default;
  SendFailure(std::string text, bool refusal = false) : text(std::move(text)), refusal(refusal) {}
  std::string text;
  bool refusal = false;
};

// Prints one page on the named queue: the page is drawn over the whole paper of the settings at
// the printer's resolution, from the sheet's top-left corner, as one job.
core::Result<void, SendFailure> send_image_to_printer(PageSource page,
                                                      const std::string& printer_name,
                                                      const PrintSettings& settings,
                                                      std::ostream& trace);

}  // namespace velmora::printing
