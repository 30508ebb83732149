#pragma once

#include <vector>

#include "app/command.h"

namespace velmora::photo_db {

// The library's rows of the command table: init_photo_database and the 17 commands that take
// PhotoDbState, in the table's order.
std::vector<lib::Command> commands();

}  // namespace velmora::photo_db
