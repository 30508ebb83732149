#include "shell/gtk/scheme_bytes.h"

#include <libsoup/soup.h>

#include <optional>
#include <utility>

#include "shell/gtk/scheme_response.h"
#include "shell/gtk/scheme_texts.h"
#include "shell/kept_bytes.h"

namespace velmora::shell::gtk {
namespace {

// The response reads the bytes where they are kept; they, and the budget they are counted in,
// are let go once the web view has read them.
GBytes* bytes_of(HeldBytes held) {
  auto* kept = new HeldBytes(std::move(held));
  return g_bytes_new_with_free_func(
      kept->bytes.data(), kept->bytes.size(), [](gpointer p) { delete static_cast<HeldBytes*>(p); },
      kept);
}

void answer(WebKitURISchemeRequest* request, guint status, GBytes* bytes, const char* type) {
  respond(request, status, bytes, type);
  g_bytes_unref(bytes);
}

std::optional<HeldBytes> taken(WebKitURISchemeRequest* request, std::string_view name) {
  if (!is_method(request, "GET") || !is_kept_name(name)) return std::nullopt;
  return kept_bytes().take(name);
}

}  // namespace

bool serve_kept_bytes(WebKitURISchemeRequest* request, std::string_view path) {
  if (!path.starts_with(kKeptBytesPath)) return false;
  auto held = taken(request, path.substr(kKeptBytesPath.size()));
  if (!held) {
    answer(request, SOUP_STATUS_NOT_FOUND, g_bytes_new_static("", 0), "text/plain");
  } else {
    answer(request, SOUP_STATUS_OK, bytes_of(std::move(*held)), "application/octet-stream");
  }
  return true;
}

}  // namespace velmora::shell::gtk
