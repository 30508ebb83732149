/*
 * Opens a printer's settings through the desktop's configuration tool, or the scheduler's web
 * pages when the tool is not available. open_printer_settings sends a name to open_properties,
 * which talks to the tool over D-Bus, and a blank name to open_printer_list, which starts the
 * program. The web page replaces a tool that is not found; once the tool has been chosen, its
 * failure is returned as the error.
 */
#include "printing/printer_preferences.h"

#include <gio/gio.h>

#include <memory>

#include "printing/printer_name.h"

namespace velmora::printing {
namespace {

// The configuration tool's service on the session bus.
constexpr const char* kToolBusName = "org.fedoraproject.Config.Printing";
constexpr const char* kToolObject = "/org/fedoraproject/Config/Printing";
constexpr const char* kToolProgram = "system-config-printer";
constexpr const char* kPrintersPage = "http://localhost:631/printers/";

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using Connection = std::unique_ptr<GDBusConnection, Unref>;

struct VariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};

// Takes ownership of the error and copies the text before freeing it; null is accepted.
std::string take_message(GError* error) {
  std::string text = error != nullptr ? error->message : "unknown error";
  if (error != nullptr) g_error_free(error);
  return text;
}

// A method of the bus itself; null when it fails.
std::unique_ptr<GVariant, VariantUnref> ask_bus(GDBusConnection* bus, const char* method,
                                                GVariant* arguments, const char* reply_type) {
  // Waits two seconds at most, which bounds how long the calling thread can be held. The call
  // consumes the floating `arguments`, so callers do not release them, and a reply of another type
  // than `reply_type` counts as a failure.
  return std::unique_ptr<GVariant, VariantUnref>(g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
      arguments, G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr));
}

// True when the tool runs on the bus or the bus can start it.
bool tool_answers(GDBusConnection* bus) {
  // A running tool is enough by itself. If this call fails or finds no owner, the names the bus
  // can start are still tried.
  if (auto owned = ask_bus(bus, "NameHasOwner", g_variant_new("(s)", kToolBusName), "(b)")) {
    gboolean has_owner = FALSE;
    g_variant_get(owned.get(), "(b)", &has_owner);
    if (has_owner) return true;
  }
  auto names = ask_bus(bus, "ListActivatableNames", nullptr, "(as)");
  if (!names) return false;
  GVariantIter* iter = nullptr;
  g_variant_get(names.get(), "(as)", &iter);
  // "&s" lends a pointer into `names` instead of copying, so there is nothing to free and `names`
  // must outlive the loop.
  const gchar* name = nullptr;
  bool found = false;
  while (!found && g_variant_iter_next(iter, "&s", &name)) found = g_str_equal(name, kToolBusName);
  g_variant_iter_free(iter);
  return found;
}

Connection session_bus() {
  // Without a session bus address there is no tool to ask (and nothing to start one).
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) return nullptr;
  // This is the process-wide shared connection; the wrapper gives back only its own reference.
  Connection bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  // The shared connection would otherwise end the process when the bus goes away.
  if (bus) g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
  return bus;
}

// Asks the tool to show the printer's properties, without waiting for the dialog.
core::Status show_properties(GDBusConnection* bus, const std::string& name) {
  // With no callback the reply is dropped, so an error inside the tool goes unnoticed.
  g_dbus_connection_call(bus, kToolBusName, kToolObject, kToolBusName, "PrinterPropertiesDialog",
                         g_variant_new("(us)", 0u, name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE,
                         -1, nullptr, nullptr, nullptr);
  GError* error = nullptr;
  // The call above only queues the message. Flushing sends it before the caller lets go of the
  // connection, and reports a transport failure.
  if (!g_dbus_connection_flush_sync(bus, nullptr, &error)) return core::Err{take_message(error)};
  return {};
}

core::Status start_tool() {
  gchar* argv[] = {const_cast<gchar*>(kToolProgram), nullptr};
  GError* error = nullptr;
  // Looks the program up in PATH and returns once it is started. GLib reaps the child itself, as
  // no flag asks it to leave that to the caller.
  if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                     &error)) {
    return core::Err{take_message(error)};
  }
  return {};
}

bool tool_installed() {
  gchar* path = g_find_program_in_path(kToolProgram);
  const bool found = path != nullptr;
  // path may be null here, which g_free accepts.
  g_free(path);
  return found;
}

core::Status open_properties(shell::App& app, const std::string& name) {
  if (const auto bus = session_bus(); bus && tool_answers(bus.get())) {
    return show_properties(bus.get(), name);
  }
  return app.open_url(printer_web_page(name));
}

core::Status open_printer_list(shell::App& app) {
  if (tool_installed()) return start_tool();
  return app.open_url(kPrintersPage);
}

}  // namespace

std::string printer_web_page(const std::string& name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = kPrintersPage;
  // Works on UTF-8 bytes: "Büro 1" becomes B%C3%BCro%201. The unsigned type keeps c >> 4 within 0
  // to 15, a valid index into kHex.
  for (const unsigned char c : name) {
    if (g_ascii_isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0xF];
    }
  }
  return url;
}

core::Status open_printer_settings(shell::App& app, const std::string& name) {
  // Trimming only decides between the two targets; the name itself is passed on untrimmed.
  if (!trim_white_space(name).empty()) {
    auto opened = open_properties(app, name);
    if (!opened) return core::Err{"Failed to open printer preferences: " + opened.error()};
    return {};
  }
  auto opened = open_printer_list(app);
  if (!opened) return core::Err{"Failed to open printers folder: " + opened.error()};
  return {};
}

}  // namespace velmora::printing
