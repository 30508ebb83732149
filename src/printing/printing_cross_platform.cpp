/*
 * Hands the print request to the CUPS implementation and returns its status unchanged, failures
 * included.
 */
#include "printing/printing_cross_platform.h"

#include <iostream>

#include "printing/printing_cups.h"

namespace velmora::printing {

core::Status print_photo_cross_platform(const std::string& image_base64,
                                        const PrintSettings& settings) {
  return print_photo_cups(image_base64, settings, std::cout);
}

}  // namespace velmora::printing
