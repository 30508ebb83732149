#pragma once

#include <httplib.h>

#include "http_server/state.h"

namespace velmora::http_server {

// POST "/upload": saves every multipart part named "file" in the upload folder under a new
// identifier, registers and announces it, and answers with a summary or a bare status.
void upload_handler(const AppState& state, const httplib::Request& request,
                    httplib::Response& response, const httplib::ContentReader& reader);

}  // namespace velmora::http_server
