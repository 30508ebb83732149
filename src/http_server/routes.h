#pragma once

#include "http_server/connection.h"
#include "http_server/state.h"

namespace velmora::http_server {

// The four routes over one start's state: the upload page, the upload, the list of uploaded
// files and the icon. The upload and the list are only served with the start's access token.
Handler make_router(const AppState& state);

// Whether a request carries the start's access token in its query.
bool carries_token(const AppState& state, const Request& request);

}  // namespace velmora::http_server
