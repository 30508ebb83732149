#include "http_server/routes.h"

#include <array>
#include <string_view>

#include "core/fatal.h"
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

// An exception out of a handler is a programming fault: the process ends rather than answering 500
// and serving on.
[[noreturn]] void end_on_fault(const httplib::Request& request, httplib::Response&,
                               std::exception_ptr error) {
  std::string what = "unknown exception";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& exception) {
    what = exception.what();
  } catch (...) {
  }
  core::fatal("upload server handler for " + request.method + " " + request.path +
              " failed: " + what);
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
  server.set_exception_handler(end_on_fault);
}

}  // namespace velmora::http_server
