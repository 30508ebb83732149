#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/app.h"

namespace velmora::shell::gtk {

// A GTK file pattern matching the extension in any letter case ("jpg" -> "*.[jJ][pP][gG]"): GTK 3
// patterns are case-sensitive, and cameras write IMG_0001.JPG.
std::string any_case_pattern(const std::string& extension);

// Opens the system's open-file dialog on the main thread without blocking it; `done` receives the
// chosen paths, empty when the dialog was cancelled.
void open_file_dialog(GtkWindow* parent, const FileFilter& filter, bool multiple,
                      std::function<void(std::vector<std::string>)> done);

}  // namespace velmora::shell::gtk
