#pragma once

#include <vector>

#include "app/command.h"

namespace velmora::printing {

// The six printing commands: the print itself as a task, the printer queries and the
// preferences launcher on the main thread.
std::vector<lib::Command> printing_commands();

}  // namespace velmora::printing
