#pragma once

#include <cstdint>
#include <string>

#include "app/command.h"

namespace velmora::lib {

// The print's photo read for the page's worker, kept for it to fetch once by name: decoded here
// at no less than the size the print needs (`{width, height, channels, pixels}`), or, when the
// page decodes it itself, the file as it stands with its media type as its leading bytes tell it
// (`{file, type}`); null when the file is of no format known here, for the page to read it itself.
runtime::Task<Reply> read_photo_for_print(std::string path, std::int64_t width,
                                          std::int64_t height);

}  // namespace velmora::lib
