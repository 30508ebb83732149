#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/result.h"

namespace velmora::shell::gtk {

class GtkShell;
class ShellWindow;

// Names of the shell's own services start with "shell:"; everything else is an application
// command.
bool is_shell_service(std::string_view command);

// Runs one of the shell's services for the calling window, on the main thread. Only a page of the
// application's origin in a window granted the shell's services may use them.
core::Result<nlohmann::ordered_json> call_shell_service(GtkShell& shell, ShellWindow& caller,
                                                        const std::string& service,
                                                        const nlohmann::json& args);

// True when the link opener may hand `url` to the system: it begins with one of the prefixes.
bool link_allowed(std::string_view url, const std::vector<std::string>& prefixes);

}  // namespace velmora::shell::gtk
