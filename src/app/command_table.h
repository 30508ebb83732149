#pragma once

#include <span>

#include "app/command.h"

namespace velmora::lib {

// Every command the page can call, one row each.
std::span<const Command> command_table();

// The command handler installed on the shell: dispatches by the table above.
bool invoke_handler(shell::App& app, shell::Call& call);

}  // namespace velmora::lib
