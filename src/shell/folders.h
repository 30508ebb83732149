#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/result.h"
#include "shell/app.h"

namespace velmora::shell {

// Reads one environment variable; none when unset.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// The per-user folder of the application named by `identifier`: data under $XDG_DATA_HOME
// (~/.local/share), configuration under $XDG_CONFIG_HOME (~/.config), cache under $XDG_CACHE_HOME
// (~/.cache) and the log folder as the cache folder's "logs". Relative XDG values are ignored, as
// the XDG rules say; without them and without an absolute HOME the folder cannot be resolved.
core::Result<std::filesystem::path> resolve_folder(Folder which, const std::string& identifier,
                                                   const EnvLookup& env);

// The process environment.
std::optional<std::string> process_env(const char* name);

}  // namespace velmora::shell
