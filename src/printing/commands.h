#pragma once

#include <vector>

#include "app/command.h"

namespace velmora::printing {

// The printing commands: the print itself, its check beforehand and the printer queries as
// tasks (the check and the queries wait for the scheduler on the pool for blocking work), the
// preferences launcher on the main thread.
std::vector<lib::Command> printing_commands();

}  // namespace velmora::printing
