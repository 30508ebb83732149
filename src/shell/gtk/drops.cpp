/*
 * Translates GTK's drag signals on the web view into events for its page. The handlers share one
 * DropTarget per view: motion announces the drag and tracks its position, a leave is held back
 * until idle, and a drop requests the URI list, whose arrival ends the drag. Drags that do not
 * come from outside with files are left to the view's own handling.
 */
#include "shell/gtk/drops.h"

#include <nlohmann/json.hpp>

#include "shell/gtk/shell_window.h"

namespace velmora::shell::gtk {
namespace {

// `inside` means the page has heard of an entry but not yet of its end. `dropping` holds from the
// drop until its data arrives, and `pending_leave` is the id of the waiting idle source, 0 when
// there is none.
struct DropTarget {
  std::weak_ptr<ShellWindow> window;
  bool inside = false;
  bool dropping = false;
  guint pending_leave = 0;
  int x = 0;
  int y = 0;

  // A waiting send_leave holds a pointer to this object, so it must be removed first.
  ~DropTarget() { cancel_leave(); }

  void cancel_leave() {
    if (pending_leave != 0) g_source_remove(pending_leave);
    pending_leave = 0;
  }
};

GtkTargetList* uri_targets() {
  static GtkTargetList* list = [] {
    GtkTargetList* created = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_uri_targets(created, 0);
    return created;
  }();
  return list;
}

bool external_file_drag(GtkWidget* widget, GdkDragContext* context) {
  // GTK reports a source widget only for drags that began in this application.
  return gtk_drag_get_source_widget(context) == nullptr &&
         gtk_drag_dest_find_target(widget, context, uri_targets()) != GDK_NONE;
}

void send(DropTarget& target, std::string_view event, nlohmann::json payload) {
  if (auto window = target.window.lock())
    window->send_event(event,
                       payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

nlohmann::json position(const DropTarget& target) { return {{"x", target.x}, {"y", target.y}}; }

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                   gpointer data) {
  // FALSE passes the drag on to the view, while TRUE at the end keeps the view from handling it.
  if (!external_file_drag(widget, context)) return FALSE;
  auto& target = *static_cast<DropTarget*>(data);
  // The pointer is over the view again, so a waiting leave no longer holds.
  target.cancel_leave();
  target.x = x;
  target.y = y;
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  if (!target.inside) {
    target.inside = true;
    // The paths are empty here because the URI list is requested only on the drop.
    send(target, "drag-enter",
         {{"paths", nlohmann::json::array()}, {"position", position(target)}});
  }
  send(target, "drag-over", {{"position", position(target)}});
  return TRUE;
}

gboolean send_leave(gpointer data) {
  auto& target = *static_cast<DropTarget*>(data);
  // Returning G_SOURCE_REMOVE ends this source, so its id is cleared to keep cancel_leave from
  // removing it again.
  target.pending_leave = 0;
  if (!target.dropping && target.inside) {
    target.inside = false;
    send(target, "drag-leave", nlohmann::json::object());
  }
  return G_SOURCE_REMOVE;
}

// GTK also sends a leave just before the drop itself, in the same event dispatch: the page hears
// of a leave only once the main loop is idle again and no drop has begun in between.
void on_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
  if (!external_file_drag(widget, context)) return;
  // This signal has no return value to stop it with, so the view's own handler is held off by
  // name.
  g_signal_stop_emission_by_name(widget, "drag-leave");
  auto& target = *static_cast<DropTarget*>(data);
  if (target.inside && target.pending_leave == 0)
    target.pending_leave = g_idle_add(send_leave, &target);
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                 gpointer data) {
  if (!external_file_drag(widget, context)) return FALSE;
  auto& target = *static_cast<DropTarget*>(data);
  // For motion, leave, drop the page thus hears drag-enter, drag-over and drag-drop, with no
  // drag-leave between.
  target.cancel_leave();
  target.dropping = true;
  target.x = x;
  target.y = y;
  // Only starts the request; the list is delivered to on_data.
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
  return TRUE;
}

void on_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection,
             guint, guint time, gpointer data) {
  auto& target = *static_cast<DropTarget*>(data);
  // Data that was not requested by on_drop goes on to the view.
  if (!target.dropping) return;
  target.dropping = false;
  // Cleared without a drag-leave, so the next drag starts with drag-enter again.
  target.inside = false;
  gchar** uris = gtk_selection_data_get_uris(selection);
  const auto paths = local_paths(uris);
  g_strfreev(uris);
  // Reports success without asking the source to delete its files, as the drop is a copy.
  gtk_drag_finish(context, TRUE, FALSE, time);
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  send(target, "drag-drop", {{"paths", paths}, {"position", position(target)}});
}

}  // namespace

std::vector<std::string> local_paths(const char* const* uris) {
  std::vector<std::string> paths;
  // The list ends with a null entry, and a null list gives no paths. Escapes are decoded, so %20
  // becomes a space.
  for (auto* uri = uris; uri != nullptr && *uri != nullptr; ++uri) {
    if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
      paths.emplace_back(path);
      g_free(path);
    }
  }
  return paths;
}

void attach_file_drops(WebKitWebView* view, std::weak_ptr<ShellWindow> window) {
  auto* target = new DropTarget{std::move(window)};
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), target);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), target);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), target);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), target);
  // The view owns the target. Attach only once to each view: setting this key again would delete
  // the target that the first handlers still use.
  g_object_set_data_full(G_OBJECT(view), "velmora-drop-target", target,
                         [](gpointer data) { delete static_cast<DropTarget*>(data); });
}

}  // namespace velmora::shell::gtk
