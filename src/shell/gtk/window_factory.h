#pragma once

#include <memory>

#include "shell/context.h"
#include "shell/gtk/shell_window.h"

namespace velmora::shell::gtk {

class GtkShell;

// Builds one configured window with its view, starts loading its page and shows it when the
// configuration says so. A hidden window is realised at its size, so its page lays out.
std::shared_ptr<ShellWindow> build_window(GtkShell& shell, const WindowConfig& config);

}  // namespace velmora::shell::gtk
