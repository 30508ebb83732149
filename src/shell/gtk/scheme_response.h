#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace velmora::shell::gtk {

// Answers a request of the application's scheme with `bytes` (not taken over) as `type`. The
// type goes into the response headers too: without it a fetched module or wasm file reports no
// type and streaming compilation refuses it. Nothing the scheme serves is cached.
void respond(WebKitURISchemeRequest* request, guint status, GBytes* bytes, const char* type);

bool is_method(WebKitURISchemeRequest* request, std::string_view wanted);

}  // namespace velmora::shell::gtk
