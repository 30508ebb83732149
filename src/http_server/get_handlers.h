#pragma once

#include <httplib.h>

#include "http_server/state.h"

namespace velmora::http_server {

// GET "/": the built-in upload page.
void upload_page_handler(const httplib::Request& request, httplib::Response& response);
// GET "/api/uploaded-files": the registry as a JSON array.
void list_uploaded_files(const AppState& state, httplib::Response& response);
// GET "/icon.png": the first readable of the icon paths, read afresh each time; else 404.
void icon_handler(const httplib::Request& request, httplib::Response& response);

}  // namespace velmora::http_server
