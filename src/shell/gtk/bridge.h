#pragma once

#include <webkit2/webkit2.h>

#include <memory>

namespace velmora::shell::gtk {

class GtkShell;
class ShellWindow;

// Answers the page's calls that arrive on `manager`: the shell's own services here, every other
// name through the application's command handler. Each call is answered once, on the main thread:
// the page's promise resolves with the reply or rejects with the bare error text.
void attach_bridge(WebKitUserContentManager* manager, GtkShell& shell,
                   std::weak_ptr<ShellWindow> window);

}  // namespace velmora::shell::gtk
