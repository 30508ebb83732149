#pragma once

#include <vector>

#include "app/command.h"

namespace velmora::http_server {

// The upload server's rows of the command table: start_http_server, stop_http_server,
// get_uploaded_files, get_server_qr_code.
std::vector<lib::Command> http_server_commands();

}  // namespace velmora::http_server
