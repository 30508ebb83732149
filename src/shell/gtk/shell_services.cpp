/*
 * Carries out the window and link services a page calls by name. call_shell_service checks the
 * caller's grant and origin once, before any service runs, then picks the service by its exact
 * name. Helpers read string arguments and turn window results into JSON answers, so each failure
 * reaches the caller as an error text. Window operations go through ShellWindow, and links through
 * the shell after a prefix check.
 */
#include "shell/gtk/shell_services.h"

#include <array>
#include <utility>

#include "shell/gtk/gtk_app.h"
#include "shell/rejections.h"

namespace velmora::shell::gtk {
namespace {

using Answer = core::Result<nlohmann::ordered_json>;

core::Result<std::string> text_arg(const std::string& service, const nlohmann::json& args,
                                   const char* key) {
  // Tested before the lookups below, because indexing a constant JSON object by an absent key is
  // undefined.
  if (!args.is_object() || !args.contains(key)) {
    return core::Err{rejections::missing_key(service, key)};
  }
  if (!args[key].is_string()) {
    return core::Err{rejections::invalid_argument(service, key, "expected a string")};
  }
  return args[key].get<std::string>();
}

// Success without a value becomes JSON null; a failure keeps its message.
Answer done(const core::Status& status) {
  if (!status) return core::Err{status.error()};
  return nullptr;
}

Answer toggle_maximize(ShellWindow& window) {
  // The state is asked for first and may itself fail, for instance when the window is gone;
  // nothing is toggled then.
  auto maximized = window.is_maximized();
  if (!maximized) return core::Err{maximized.error()};
  return done(*maximized ? window.unmaximize() : window.maximize());
}

std::optional<GdkWindowEdge> edge_named(std::string_view name) {
  // These names are the ones the page's bridge builds, north or south before west or east: "ne" is
  // known, "en" is not.
  static constexpr std::array<std::pair<std::string_view, GdkWindowEdge>, 8> kEdges{{
      {"nw", GDK_WINDOW_EDGE_NORTH_WEST},
      {"n", GDK_WINDOW_EDGE_NORTH},
      {"ne", GDK_WINDOW_EDGE_NORTH_EAST},
      {"w", GDK_WINDOW_EDGE_WEST},
      {"e", GDK_WINDOW_EDGE_EAST},
      {"sw", GDK_WINDOW_EDGE_SOUTH_WEST},
      {"s", GDK_WINDOW_EDGE_SOUTH},
      {"se", GDK_WINDOW_EDGE_SOUTH_EAST},
  }};
  for (const auto& [known, edge] : kEdges) {
    if (known == name) return edge;
  }
  return std::nullopt;
}

Answer start_resize(const std::string& service, ShellWindow& window, const nlohmann::json& args) {
  auto name = text_arg(service, args, "edge");
  // Arguments are checked before the window's setting, so a bad edge is reported as such even for
  // a window of fixed size.
  if (!name) return core::Err{std::move(name).error()};
  const auto edge = edge_named(*name);
  if (!edge) return core::Err{rejections::invalid_argument(service, "edge", "unknown edge")};
  if (!window.config().resizable) return core::Err{std::string("the window is not resizable")};
  return done(window.begin_resize_drag(*edge));
}

Answer open_link(GtkShell& shell, const std::string& service, const nlohmann::json& args) {
  auto url = text_arg(service, args, "url");
  if (!url) return core::Err{std::move(url).error()};
  // The prefix list is checked here as well as in the navigation policy, because a page can call
  // this service directly with any text.
  if (!link_allowed(*url, shell.context().link_prefixes)) {
    return core::Err{"the link opener does not open " + *url};
  }
  return done(shell.open_url(*url));
}

}  // namespace

bool is_shell_service(std::string_view command) { return command.starts_with("shell:"); }

// The comparison is literal and case-sensitive, from the first character; an empty list allows
// nothing.
bool link_allowed(std::string_view url, const std::vector<std::string>& prefixes) {
  for (const auto& prefix : prefixes) {
    if (url.starts_with(prefix)) return true;
  }
  return false;
}

core::Result<nlohmann::ordered_json> call_shell_service(GtkShell& shell, ShellWindow& caller,
                                                        const std::string& service,
                                                        const nlohmann::json& args) {
  // The page's address is looked at on each call, so a window that holds the grant is still
  // refused while its view shows another origin.
  if (!caller.config().shell_services || !caller.page_is_local()) {
    return core::Err{"shell service " + service + " is not granted to the window " +
                     caller.label()};
  }
  // Nothing is recorded here: the callbacks live in the page. The call only makes the page's
  // listen fail when the grant or the event name is missing.
  if (service == "shell:listen") {
    auto event = text_arg(service, args, "event");
    if (!event) return core::Err{std::move(event).error()};
    return nullptr;
  }
  if (service == "shell:is_maximized") {
    auto maximized = caller.is_maximized();
    if (!maximized) return core::Err{maximized.error()};
    return *maximized;
  }
  if (service == "shell:toggle_maximize") return toggle_maximize(caller);
  // Fails when the mouse button has been released by the time the call arrives; start_resize
  // depends on the held press in the same way.
  if (service == "shell:start_dragging") return done(caller.begin_move_drag());
  if (service == "shell:start_resize") return start_resize(service, caller, args);
  if (service == "shell:open_link") return open_link(shell, service, args);
  return core::Err{rejections::unknown_command(service)};
}

}  // namespace velmora::shell::gtk
