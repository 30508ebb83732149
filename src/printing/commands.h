#pragma once

#include <vector>

#include "app/command.h"

namespace velmora::printing {

// The printing commands: the print itself and its check beforehand as tasks, the printer
// queries and the preferences launcher on the main thread.
std::vector<lib::Command> printing_commands();

}  // namespace velmora::printing
