#pragma once

#include "http_server/connection.h"
#include "http_server/http_message.h"
#include "http_server/state.h"

namespace velmora::http_server {

// POST "/upload": saves every multipart part named "file" that holds a photo in the upload folder
// under a new identifier, registers and announces it, and answers with a summary or a bare status.
runtime::Task<Response> upload_handler(const AppState& state, const Request& request,
                                       BodyReader& body);

}  // namespace velmora::http_server
