#pragma once

#include <string_view>

namespace velmora::http_server {

// One whole diagnostic line, so that lines of concurrent uploads never mix mid-line.
void out_line(std::string_view text);
void err_line(std::string_view text);

}  // namespace velmora::http_server
