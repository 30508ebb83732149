#pragma once

#include <string>

#include "shell/app.h"

namespace velmora::lib {

// The plain-text report of the application's folders, the working folder, the system and the
// processor; a folder that cannot be resolved leaves out its lines. Probes the data folder's
// writability by writing ".test" into it, never creating the folder.
std::string debug_report(shell::App& app);

}  // namespace velmora::lib
