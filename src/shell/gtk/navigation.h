#pragma once

#include <webkit2/webkit2.h>

#include <memory>

namespace velmora::shell::gtk {

class GtkShell;
class ShellWindow;

// The view stays on the application's origin and never opens a second view: a new-window request,
// or a Ctrl/Shift primary click, to another origin with http, https, mailto or tel goes to the
// system's default handler (when the window is granted the link opener); every other navigation
// away, a dropped file included, is refused.
void attach_navigation_policy(WebKitWebView* view, GtkShell& shell,
                              std::weak_ptr<ShellWindow> window);

// Schemes handed to the system's default handler.
bool opens_externally(const char* uri);

}  // namespace velmora::shell::gtk
