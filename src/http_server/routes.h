#pragma once

#include <httplib.h>

#include <atomic>
#include <memory>

#include "http_server/state.h"

namespace velmora::http_server {

// The four routes with the cross-origin layer over them; each handler holds a copy of the state.
// Once `closed` is set, requests still arriving on open connections are refused.
void install_routes(httplib::Server& server, const AppState& state,
                    std::shared_ptr<std::atomic<bool>> closed);

}  // namespace velmora::http_server
