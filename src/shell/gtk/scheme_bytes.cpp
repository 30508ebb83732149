#include "shell/gtk/scheme_bytes.h"

#include <libsoup/soup.h>

#include <optional>
#include <utility>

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
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, type);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

std::optional<HeldBytes> taken(WebKitURISchemeRequest* request, std::string_view name) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method == nullptr || std::string_view(method) != "GET" || !is_kept_name(name))
    return std::nullopt;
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
