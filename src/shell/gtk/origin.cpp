/*
 * Builds page addresses on the application's origin and recognizes addresses that belong to it.
 */
#include "shell/gtk/origin.h"

#include <string>

namespace velmora::shell::gtk {

std::string page_url(std::string_view page) {
  std::string url(kOrigin);
  if (page.empty() || page.front() != '/') url += '/';
  url += page;
  return url;
}

bool is_app_origin(const char* uri) {
  if (uri == nullptr) return false;
  const std::string_view text(uri);
  if (!text.starts_with(kOrigin)) return false;
  const auto rest = text.substr(kOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace velmora::shell::gtk
