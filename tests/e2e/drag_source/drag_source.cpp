// A test-only drag source: a small window in the top-left corner of the screen whose whole area
// offers a drag of the files named on the command line, as a text/uri-list. The end-to-end tests
// press on it and carry the drag onto the application's window with synthesized pointer events,
// so that the two X clients go through a real drag-and-drop exchange.
//
// It prints one line per fact the tests wait for, on standard output:
//   "offers <uri>"                    once per file, before anything else
//   "ready <x> <y> <width> <height>"  the window is on screen, in root coordinates
//   "data"                            the drop target asked for the files
//   "end"                             the drag is over (dropped or not)
#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kSize = 160;

void report(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

// The files as URIs; a relative path is refused, because its URI would depend on this program's
// working directory rather than on what the test meant.
bool to_uris(int argc, char** argv, std::vector<gchar*>& uris) {
  for (int i = 1; i < argc; ++i) {
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(argv[i], nullptr, &error);
    if (uri == nullptr) {
      std::fprintf(stderr, "drag source: %s\n", error->message);
      g_error_free(error);
      return false;
    }
    uris.push_back(uri);
    std::printf("offers %s\n", uri);
  }
  uris.push_back(nullptr);
  return argc > 1;
}

void on_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint, guint,
                 gpointer data) {
  auto* uris = static_cast<std::vector<gchar*>*>(data);
  gtk_selection_data_set_uris(selection, uris->data());
  report("data");
}

void on_end(GtkWidget*, GdkDragContext*, gpointer) { report("end"); }

// The position is read back from the X server, so that the tests press where the window really is.
gboolean on_mapped(GtkWidget* window, GdkEvent*, gpointer) {
  int x = 0;
  int y = 0;
  gdk_window_get_origin(gtk_widget_get_window(window), &x, &y);
  char line[96];
  std::snprintf(line, sizeof line, "ready %d %d %d %d", x, y, kSize, kSize);
  report(line);
  return FALSE;
}

GtkWidget* source_area(std::vector<gchar*>& uris) {
  GtkWidget* area = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(area), gtk_label_new("Drag files"));
  GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_uri_targets(targets, 0);
  gtk_drag_source_set(area, GDK_BUTTON1_MASK, nullptr, 0, GDK_ACTION_COPY);
  gtk_drag_source_set_target_list(area, targets);
  gtk_target_list_unref(targets);
  g_signal_connect(area, "drag-data-get", G_CALLBACK(on_data_get), &uris);
  g_signal_connect(area, "drag-end", G_CALLBACK(on_end), nullptr);
  return area;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  std::vector<gchar*> uris;
  if (!to_uris(argc, argv, uris)) {
    std::fprintf(stderr, "usage: %s ABSOLUTE-PATH...\n", argv[0]);
    return 2;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Velmora drag source");
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(window), kSize, kSize);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  gtk_container_add(GTK_CONTAINER(window), source_area(uris));
  g_signal_connect(window, "map-event", G_CALLBACK(on_mapped), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  for (gchar* uri : uris) g_free(uri);
  return 0;
}
