/*
 * Shows the native file chooser and returns at once; the choice arrives later in on_response. The
 * callback travels as a heap copy in the signal's data, and the response handler frees both that
 * copy and the dialog.
 */
#include "shell/gtk/dialogs.h"

#include <cctype>

namespace velmora::shell::gtk {
namespace {

using Done = std::function<void(std::vector<std::string>)>;

// Paths that are not valid UTF-8 reach the page with the replacement character.
std::string as_text(const char* path) {
  gchar* text = g_utf8_make_valid(path, -1);
  std::string result(text);
  g_free(text);
  return result;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes back the copy made in open_file_dialog, so this handler must run only once for each
  // dialog.
  std::unique_ptr<Done> done(static_cast<Done*>(data));
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* item = names; item != nullptr; item = item->next) {
      paths.push_back(as_text(static_cast<const char*>(item->data)));
    }
    // Both the list and the names in it belong to the caller.
    g_slist_free_full(names, g_free);
  }
  // Gives up the reference from the dialog's creation, which kept it alive while it was shown. The
  // paths are already copied.
  g_object_unref(dialog);
  (*done)(std::move(paths));
}

}  // namespace

std::string any_case_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (const char c : extension) {
    // The character functions are undefined for negative values, which a plain char can hold.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalpha(byte)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(byte));
      pattern += static_cast<char>(std::toupper(byte));
      pattern += ']';
    } else {
      // Characters other than letters stay as they are: "mp4" gives "*.[mM][pP]4".
      pattern += c;
    }
  }
  return pattern;
}

void open_file_dialog(GtkWindow* parent, const FileFilter& filter, bool multiple, Done done) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), multiple);
  GtkFileFilter* file_filter = gtk_file_filter_new();
  gtk_file_filter_set_name(file_filter, filter.name.c_str());
  for (const auto& extension : filter.extensions) {
    gtk_file_filter_add_pattern(file_filter, any_case_pattern(extension).c_str());
  }
  // The chooser takes over the filter's floating reference, so it is not released here.
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), file_filter);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), new Done(std::move(done)));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace velmora::shell::gtk
