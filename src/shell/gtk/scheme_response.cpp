/*
 * Turns a block of bytes into a complete scheme response with status, type and headers, and
 * compares a request's method.
 */
#include "shell/gtk/scheme_response.h"

#include <libsoup/soup.h>

namespace velmora::shell::gtk {

void respond(WebKitURISchemeRequest* request, guint status, GBytes* bytes, const char* type) {
  // The stream takes its own reference to the bytes, so the caller may drop its reference as soon
  // as respond returns.
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  // The response takes over the headers, which is why they are not freed below with the other two
  // objects.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_response_set_content_type(response, type);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

bool is_method(WebKitURISchemeRequest* request, std::string_view wanted) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // The comparison is exact and case-sensitive; a request without a method matches nothing.
  return method != nullptr && std::string_view(method) == wanted;
}

}  // namespace velmora::shell::gtk
