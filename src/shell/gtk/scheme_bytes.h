#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace velmora::shell::gtk {

// True when the request is for bytes a command kept (shell/kept_bytes.h); it is then answered
// here with them, once, or with "not found". Main thread only.
bool serve_kept_bytes(WebKitURISchemeRequest* request, std::string_view path);

}  // namespace velmora::shell::gtk
