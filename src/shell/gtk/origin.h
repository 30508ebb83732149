#pragma once

#include <string>
#include <string_view>

namespace velmora::shell::gtk {

// The one origin the embedded front end is served from; it never changes, so the pages' local
// storage survives restarts.
inline constexpr std::string_view kScheme = "velmora";
inline constexpr std::string_view kOrigin = "velmora://localhost";

// The URL of an embedded page.
std::string page_url(std::string_view page);

// True when `uri` belongs to the application's origin.
bool is_app_origin(const char* uri);

}  // namespace velmora::shell::gtk
