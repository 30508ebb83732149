#pragma once

#include <string_view>

namespace velmora::http_server {

// The page a phone opens: one self-contained document, style and script inline, served unchanged.
extern const std::string_view UPLOAD_PAGE_HTML;

}  // namespace velmora::http_server
