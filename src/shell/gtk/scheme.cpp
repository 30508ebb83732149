/*
 * Answers requests on the application's own scheme. on_request offers the path to the large texts,
 * then to the bytes a command kept, and only then looks among the embedded files, with a 404 when
 * nothing matches. The first two send their own reply, so a true result from either ends the
 * request.
 */
#include "shell/gtk/scheme.h"

#include <libsoup/soup.h>

#include <string>

#include "shell/gtk/origin.h"
#include "shell/gtk/scheme_bytes.h"
#include "shell/gtk/scheme_response.h"
#include "shell/gtk/scheme_texts.h"
#include "shell/resources.h"

namespace velmora::shell::gtk {
namespace {

// Gives the C callback its single data pointer; the notifier passed at registration deletes it.
// Only the span is copied, not the files.
struct Files {
  std::span<const EmbeddedFile> files;
};

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& files = static_cast<Files*>(data)->files;
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  const std::string_view path = raw_path == nullptr ? "" : raw_path;
  // Each of these settles any path under its own prefix, even with an error status, so an embedded
  // file under such a prefix is never reached.
  if (serve_scheme_text(request, path) || serve_kept_bytes(request, path)) return;
  const auto file = resolve_request(files, path);
  if (!file) {
    static const char kMissing[] = "not found";
    GBytes* bytes = g_bytes_new_static(kMissing, sizeof(kMissing) - 1);
    respond(request, 404, bytes, "text/plain");
    g_bytes_unref(bytes);
    return;
  }
  // The bytes point straight into the embedded file, without a copy.
  GBytes* bytes = g_bytes_new_static(file->bytes.data(), file->bytes.size());
  const std::string type(content_type(file->path));
  respond(request, 200, bytes, type.c_str());
  g_bytes_unref(bytes);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, std::span<const EmbeddedFile> files) {
  const std::string scheme(kScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, new Files{files},
                                         [](gpointer data) { delete static_cast<Files*>(data); });
  auto* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace velmora::shell::gtk
