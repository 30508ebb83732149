#include "http_server/routes.h"

#include <array>
#include <string_view>

#include "http_server/cross_origin.h"
#include "http_server/get_handlers.h"
#include "http_server/upload_handler.h"

namespace velmora::http_server {
namespace {

struct Route {
  std::string_view path;
  std::string_view method;
};
constexpr std::array<Route, 4> ROUTES = {
    {{"/", "GET"}, {"/upload", "POST"}, {"/api/uploaded-files", "GET"}, {"/icon.png", "GET"}}};

// A known path asked with another method gets 405 naming the one it takes (HEAD goes with GET).
bool answer_wrong_method(const httplib::Request& request, httplib::Response& response) {
  for (const auto& route : ROUTES) {
    if (request.path != route.path) continue;
    const bool allowed =
        request.method == route.method || (route.method == "GET" && request.method == "HEAD");
    if (allowed) return false;
    response.status = 405;
    response.set_header("allow", std::string(route.method));
    return true;
  }
  return false;
}

// An open connection may still bring a request after the stop; it is not served.
bool answer_closed(const std::atomic<bool>& closed, httplib::Response& response) {
  if (!closed) return false;
  response.status = 503;
  response.set_header("Connection", "close");
  return true;
}

}  // namespace

void install_routes(httplib::Server& server, const AppState& state,
                    std::shared_ptr<std::atomic<bool>> closed) {
  using httplib::Server;
  server.Get("/", upload_page_handler);
  server.Post("/upload", [state](const httplib::Request& request, httplib::Response& response,
                                 const httplib::ContentReader& reader) {
    upload_handler(state, request, response, reader);
  });
  server.Get("/api/uploaded-files", [state](const httplib::Request&, httplib::Response& response) {
    list_uploaded_files(state, response);
  });
  server.Get(R"(/icon\.png)", icon_handler);
  server.set_pre_routing_handler([closed](const httplib::Request& request,
                                          httplib::Response& response) {
    const bool handled = answer_closed(*closed, response) || answer_preflight(request, response) ||
                         answer_wrong_method(request, response);
    return handled ? Server::HandlerResponse::Handled : Server::HandlerResponse::Unhandled;
  });
  server.set_post_routing_handler(add_cross_origin_headers);
}

}  // namespace velmora::http_server
