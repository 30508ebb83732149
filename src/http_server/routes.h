#pragma once

#include "http_server/connection.h"
#include "http_server/state.h"

namespace velmora::http_server {

// The four routes over one start's state: the upload page, the upload, the list of uploaded
// files and the icon. The upload and the list are only served with the start's access token.
Handler make_router(const AppState& state);

}  // namespace velmora::http_server
