/*
 * Picks the answer to a request from one constant table of exact paths and methods, and lets the
 * upload and the list through only with the token. The handler from make_router runs serve, which
 * gets from find_route either a row to dispatch on or a finished refusal. The token test is also
 * usable without routing.
 */
#include "http_server/routes.h"

#include <array>
#include <string_view>

#include "http_server/access_token.h"
#include "http_server/get_handlers.h"
#include "http_server/upload_handler.h"

namespace velmora::http_server {
namespace {

using runtime::Task;

enum class Route { page, upload, list, icon };

struct RouteRow {
  std::string_view path;
  std::string_view method;
  Route route;
};
constexpr std::array<RouteRow, 4> ROUTES = {{{"/", "GET", Route::page},
                                             {"/upload", "POST", Route::upload},
                                             {"/api/uploaded-files", "GET", Route::list},
                                             {"/icon.png", "GET", Route::icon}}};

// A known path asked with another method gets 405 naming the one it takes (HEAD goes with GET).
const RouteRow* find_route(const Request& request, Response& refusal) {
  for (const auto& row : ROUTES) {
    if (request.path != row.path) continue;
    if (request.method == row.method || (row.method == "GET" && request.method == "HEAD")) {
      return &row;
    }
    refusal = Response::empty(405);
    refusal.headers.emplace_back("allow", std::string(row.method));
    return nullptr;
  }
  refusal = Response::empty(404);
  return nullptr;
}

// Holds references across its waits, so the request, the body and the state copy inside the
// handler must outlive the returned task.
Task<Response> serve(const AppState& state, const Request& request, BodyReader& body) {
  Response refusal;
  const RouteRow* row = find_route(request, refusal);
  if (row == nullptr) co_return refusal;
  switch (row->route) {
    case Route::page:
      co_return upload_page_response();
    case Route::icon:
      co_return co_await icon_response();
    case Route::list:
      if (!carries_token(state, request)) co_return Response::empty(403);
      co_return uploaded_files_response(state);
    case Route::upload:
      // Answered before upload_handler starts, so none of the body is read here for a request
      // without the token.
      if (!carries_token(state, request)) co_return Response::empty(403);
      co_return co_await upload_handler(state, request, body);
  }
  co_return Response::empty(404);
}

}  // namespace

bool carries_token(const AppState& state, const Request& request) {
  const auto given = request.query_value(TOKEN_PARAMETER);
  // A missing parameter fails before token_matches is asked.
  return given && token_matches(state.access_token, *given);
}

Handler make_router(const AppState& state) {
  return [state](const Request& request, BodyReader& body) { return serve(state, request, body); };
}

}  // namespace velmora::http_server
