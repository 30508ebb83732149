/*
 * Sets the headers that let pages of any origin call the server. A request goes first to
 * answer_preflight, whose true result means the response is complete; other responses get their
 * headers from add_cross_origin_headers.
 */
#include "http_server/cross_origin.h"

namespace velmora::http_server {
namespace {

constexpr const char* VARY =
    "origin, access-control-request-method, access-control-request-headers";

}  // namespace

bool answer_preflight(const httplib::Request& request, httplib::Response& response) {
  // False leaves the response untouched, for the routes to fill.
  if (request.method != "OPTIONS") return false;
  response.status = 200;
  response.set_header("access-control-allow-origin", "*");
  response.set_header("access-control-allow-methods", "*");
  response.set_header("access-control-allow-headers", "*");
  response.set_header("vary", VARY);
  return true;
}

void add_cross_origin_headers(const httplib::Request& request, httplib::Response& response) {
  if (request.method == "OPTIONS") return;  // the preflight carries its own headers
  response.set_header("access-control-allow-origin", "*");
  response.set_header("access-control-expose-headers", "*");
  response.set_header("vary", VARY);  // after any vary value of the handler
}

}  // namespace velmora::http_server
