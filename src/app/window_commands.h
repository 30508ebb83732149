#pragma once

#include <vector>

#include "app/command.h"

namespace velmora::lib {

// close_window, minimize_window, toggle_maximize, set_window_decorations, get_platform_info,
// get_current_platform: main-thread commands.
std::vector<Command> window_commands();

// The single-instance guard's callback: brings "main" forward without showing it early.
void on_second_instance(shell::App& app, const std::vector<std::string>& args,
                        const std::string& cwd);

}  // namespace velmora::lib
