#pragma once

#include <httplib.h>

namespace velmora::http_server {

// Any origin, any method, any header, every header exposed, no credentials, no max-age.
// An OPTIONS request on any path is a preflight, answered here without reaching the routes.
bool answer_preflight(const httplib::Request& request, httplib::Response& response);
// Added to every other response.
void add_cross_origin_headers(const httplib::Request& request, httplib::Response& response);

}  // namespace velmora::http_server
