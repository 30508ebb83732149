/*
 * Prepares answers for the page: repairs text that is not UTF-8 and packs a payload with its flags
 * into a script array.
 */
#include "shell/gtk/page_reply.h"

namespace velmora::shell::gtk {

std::string valid_utf8(std::string text) {
  // Valid text is returned unchanged; a zero byte counts as invalid, so such text takes the repair
  // below.
  if (g_utf8_validate_len(text.data(), text.size(), nullptr)) return text;
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string result(valid);
  g_free(valid);
  return result;
}

JSCValue* reply_envelope(JSCContext* context, bool ok, const std::string& payload, PayloadKind kind,
                         bool fetch) {
  // These bytes borrow the payload's storage, so it must stay alive until the string value is
  // made.
  GBytes* bytes = g_bytes_new_static(payload.data(), payload.size());
  JSCValue* item = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  JSCValue* envelope =
      jsc_value_new_array(context, G_TYPE_BOOLEAN, ok, JSC_TYPE_VALUE, item, G_TYPE_BOOLEAN,
                          kind == PayloadKind::json, G_TYPE_BOOLEAN, fetch, G_TYPE_NONE);
  // The array keeps the item reachable, so the local reference can go.
  g_object_unref(item);
  return envelope;
}

}  // namespace velmora::shell::gtk
