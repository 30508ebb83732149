#pragma once

#include "http_server/http_message.h"
#include "http_server/state.h"
#include "runtime/runtime.h"

namespace velmora::http_server {

// GET "/": the built-in upload page.
Response upload_page_response();
// GET "/api/uploaded-files": the registry as a JSON array of names and times; the phone is never
// told where the desktop keeps the files.
Response uploaded_files_response(const AppState& state);
// GET "/icon.png": the first readable of the icon paths, read afresh each time; else 404.
runtime::Task<Response> icon_response();

}  // namespace velmora::http_server
