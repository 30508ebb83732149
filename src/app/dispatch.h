#pragma once

#include <span>

#include "app/command.h"

namespace velmora::lib {

// Matches the call's name byte for byte against the table. A main-thread command is read, run and
// answered before this returns; a task command is moved into a new task on the runtime and this
// returns at once. An unknown name is left unanswered and false returned.
bool dispatch(std::span<const Command> table, shell::App& app, shell::Call& call);

}  // namespace velmora::lib
