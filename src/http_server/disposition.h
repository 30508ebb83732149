#pragma once

#include <optional>
#include <string_view>

#include "http_server/multipart_parser.h"

namespace velmora::http_server {

// A part's Content-Disposition header line, read in one pass: the header name, "form-data" and
// the name parameter come first, then an optional file name and an optional "filename*"
// parameter, which is not read. Names and words match in any case; a quoted value may hold quotes
// of its own, and ends at the first quote after which the rest of the line reads as above. Nothing
// for any other line.
std::optional<PartHead> read_disposition(std::string_view line);

}  // namespace velmora::http_server
