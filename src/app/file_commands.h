#pragma once

#include <string>
#include <vector>

#include "app/command.h"

namespace velmora::lib {

// read_file_as_base64, read_photo_for_print, get_file_metadata, select_photo_files, select_icc_file, open_external_url,
// get_debug_info: task commands.
std::vector<Command> file_commands();

// Milliseconds since 1970 of a modification time, rounded down; 0 before 1970.
std::uint64_t unix_millis(std::int64_t seconds, std::int64_t nanoseconds);

}  // namespace velmora::lib
