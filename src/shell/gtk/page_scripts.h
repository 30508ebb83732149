#pragma once

#include <string_view>

namespace velmora::shell::gtk {

// The name of the script message handler the bridge listens on.
inline constexpr std::string_view kBridgeHandler = "velmora";

// Injected at document start into every page: the command call, event subscription, the window
// services, the title bar's drag region and the edge resize of resizable windows.
extern const std::string_view kBridgeScript;

// Injected into every page: a click on a link to another origin that asks for a new window, or is
// made with Ctrl or Shift, goes to the system's handler; every other click stays in the view.
extern const std::string_view kLinkClickScript;

}  // namespace velmora::shell::gtk
