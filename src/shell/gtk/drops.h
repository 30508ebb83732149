#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

namespace velmora::shell::gtk {

class ShellWindow;

// Files dragged onto the view from outside reach its page only as the shell's events
// "drag-enter", "drag-over", "drag-leave" and "drag-drop" (with the dropped files' paths); the
// view never loads a dropped file. Drags inside the page keep working as before.
void attach_file_drops(WebKitWebView* view, std::weak_ptr<ShellWindow> window);

// The local paths of a list of URIs; URIs that name no local file are left out.
std::vector<std::string> local_paths(const char* const* uris);

}  // namespace velmora::shell::gtk
