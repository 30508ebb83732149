#pragma once

#include <vector>

#include "app/command.h"

namespace velmora::photo_db {

// The frame-size and mat-board commands, in the table's order.
std::vector<lib::Command> catalog_commands();

}  // namespace velmora::photo_db
