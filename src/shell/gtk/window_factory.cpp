/*
 * Builds a GTK toplevel around a WebKit view and connects both to the shell. build_window shapes
 * the window, gives the content manager its scripts, creates the view and attaches the bridge, the
 * navigation policy, the file drops and the signal watches. Only then does it load the page, so
 * the first load already meets them all. Afterwards the signal handlers here carry presses and
 * size changes to the ShellWindow, and the toplevel's end to the GtkShell.
 */
#include "shell/gtk/window_factory.h"

#include <nlohmann/json.hpp>

#include "shell/gtk/bridge.h"
#include "shell/gtk/drops.h"
#include "shell/gtk/gtk_app.h"
#include "shell/gtk/navigation.h"
#include "shell/gtk/origin.h"
#include "shell/gtk/page_scripts.h"

namespace velmora::shell::gtk {
namespace {

void add_script(WebKitUserContentManager* manager, std::string_view source) {
  // WebKit wants NUL-terminated text, which a string_view does not promise. The script runs in the
  // top frame before the page's own scripts; the manager keeps its own reference, so ours is
  // dropped.
  const std::string text(source);
  WebKitUserScript* script =
      webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

WebKitSettings* view_settings() {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  // The pages are flat panels and 2D canvases, which the web view paints on the processor either
  // way. Composited layers add nothing for them but a GL context: on machines that render GL in
  // software it compiles its shaders on first use, holding the page for a third of a second at
  // the first scroll of a panel, and it keeps about 70 MB more in the web process.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return settings;
}

void shape_window(GtkWindow* window, const WindowConfig& config) {
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, config.width, config.height);
  // A minimum given for one side leaves the other at 0, which asks for none: a min_width of 400
  // alone gives 400 by 0.
  if (config.min_width || config.min_height) {
    GdkGeometry geometry{};
    geometry.min_width = config.min_width.value_or(0);
    geometry.min_height = config.min_height.value_or(0);
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_window_set_decorated(window, config.decorated);
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_keep_above(window, config.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
  gtk_window_set_skip_pager_hint(window, config.skip_taskbar);
}

// Without a compositor nothing can show through: the window then stays opaque white.
bool make_transparent(GtkWidget* window) {
  GdkScreen* screen = gtk_widget_get_screen(window);
  GdkVisual* visual = gdk_screen_get_rgba_visual(screen);
  if (visual == nullptr || !gdk_screen_is_composited(screen)) return false;
  // GTK uses the visual when it realises the widget, so this has to run before that. App-paintable
  // then keeps the theme's background from being drawn over the transparency.
  gtk_widget_set_visual(window, visual);
  gtk_widget_set_app_paintable(window, TRUE);
  return true;
}

WebKitWebView* make_view(GtkShell& shell, const WindowConfig& config,
                         WebKitUserContentManager* manager) {
  WebKitSettings* settings = view_settings();
  const bool controlled = shell.automation() && config.label == "main";
  // The context, the content manager and the automation flag can be set only at construction,
  // hence g_object_new with properties. The view comes back with a floating reference, which the
  // container takes over in build_window.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", shell.web_context(), "user-content-manager", manager,
      "settings", settings, "is-controlled-by-automation", controlled, nullptr));
  g_object_unref(settings);
  return view;
}

gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  // A double click also sends GDK_2BUTTON_PRESS, which is left out here. FALSE lets the view
  // handle the press as usual. `data` is a bare pointer, so the ShellWindow must outlive the
  // view's press signals.
  if (event->button == 1 && event->type == GDK_BUTTON_PRESS) {
    static_cast<ShellWindow*>(data)->remember_press(*event);
  }
  return FALSE;
}

// The last size reported for one window. The pointer is weak so that the signal's data does not
// keep the ShellWindow alive.
struct SizeWatch {
  std::weak_ptr<ShellWindow> window;
  int width = 0;
  int height = 0;
};

gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto& watch = *static_cast<SizeWatch*>(data);
  // GTK sends configure-event for moves as well. A window dragged at 800 by 600 stops here; at 801
  // by 600 the page is told. The watch starts at 0 by 0, so the first real size is reported too.
  if (event->width == watch.width && event->height == watch.height) return FALSE;
  watch.width = event->width;
  watch.height = event->height;
  if (auto window = watch.window.lock()) {
    window->send_event("shell:resized",
                       nlohmann::json{{"width", event->width}, {"height", event->height}}.dump());
  }
  return FALSE;
}

// The page asked to close itself. gtk_window_close acts like the frame's close button, so
// delete-event handlers still have their say. The check is needed because a view outside a window
// gets its topmost ancestor, or itself, as toplevel.
void on_view_close(WebKitWebView* view, gpointer) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (GTK_IS_WINDOW(toplevel)) gtk_window_close(GTK_WINDOW(toplevel));
}

// Holds its own copy of the label, so the shell can be told which window ended without touching
// the ShellWindow. The shell must outlive the widget.
struct DestroyWatch {
  GtkShell* shell;
  std::string label;
};

void on_destroy(GtkWidget*, gpointer data) {
  auto& watch = *static_cast<DestroyWatch*>(data);
  watch.shell->window_destroyed(watch.label);
}

void watch_window(GtkShell& shell, const std::shared_ptr<ShellWindow>& window) {
  GtkWidget* widget = GTK_WIDGET(window->gtk_window());
  g_signal_connect(window->view(), "button-press-event", G_CALLBACK(on_press), window.get());
  g_signal_connect(window->view(), "close", G_CALLBACK(on_view_close), nullptr);
  // GLib calls the notify when the handler is dropped, so each watch is freed together with its
  // connection.
  g_signal_connect_data(
      widget, "configure-event", G_CALLBACK(on_configure), new SizeWatch{window},
      [](gpointer data, GClosure*) { delete static_cast<SizeWatch*>(data); }, GConnectFlags{});
  g_signal_connect_data(
      widget, "destroy", G_CALLBACK(on_destroy), new DestroyWatch{&shell, window->label()},
      [](gpointer data, GClosure*) { delete static_cast<DestroyWatch*>(data); }, GConnectFlags{});
}

}  // namespace

std::shared_ptr<ShellWindow> build_window(GtkShell& shell, const WindowConfig& config) {
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* toplevel = GTK_WINDOW(widget);
  shape_window(toplevel, config);
  // False both when transparency was not asked for and when the screen cannot show it; the view
  // then keeps its opaque background.
  const bool transparent = config.transparent && make_transparent(widget);

  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  add_script(manager, kBridgeScript);
  add_script(manager, kLinkClickScript);
  if (config.resizable) add_script(manager, "window.__velmora_resizable = true;");
  WebKitWebView* view = make_view(shell, config, manager);
  // The view holds the manager from here on, so the pointer stays good for attach_bridge below.
  g_object_unref(manager);
  if (transparent) {
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
  gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(view));

  auto window = std::make_shared<ShellWindow>(config, toplevel, view);
  attach_bridge(manager, shell, window);
  attach_navigation_policy(view, shell, window);
  attach_file_drops(view, window);
  watch_window(shell, window);

  // The view is shown in either case; the toplevel alone decides whether anything appears on
  // screen.
  gtk_widget_show(GTK_WIDGET(view));
  if (!config.visible) {
    // Realising creates the window's resources without mapping it, and the allocation passes the
    // configured size down to the view before the load starts.
    gtk_widget_realize(widget);
    GtkAllocation size{0, 0, config.width, config.height};
    gtk_widget_size_allocate(widget, &size);
  }
  webkit_web_view_load_uri(view, page_url(config.page).c_str());
  if (config.visible) gtk_widget_show(widget);
  return window;
}

}  // namespace velmora::shell::gtk
