#include "http_server/upload_handler.h"

#include <cctype>

#include "http_server/multipart_parser.h"
#include "http_server/upload_session.h"

namespace velmora::http_server {
namespace {

using runtime::Task;

constexpr std::string_view FORM_TYPE = "multipart/form-data";

// The boundary of a multipart/form-data content type; nothing for any other type.
std::optional<std::string> form_boundary(const Request& request) {
  const std::string_view type = request.header("content-type").value_or("");
  if (type.size() < FORM_TYPE.size()) return std::nullopt;
  for (std::size_t i = 0; i < FORM_TYPE.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(type[i])) != FORM_TYPE[i]) return std::nullopt;
  }
  return boundary_of(type);
}

// Reads the body piece by piece without holding a thread while the phone sends; each piece is
// taken through the form, and a finished part saved, on the pool for blocking work.
Task<void> read_form(BodyReader& body, MultipartParser& form, UploadSession& session) {
  std::optional<std::string> failure;
  bool readable = true;
  while (readable && !form.complete()) {
    auto piece = co_await body.next();
    if (!piece) {
      failure = std::move(piece).error();
      break;
    }
    if (piece->empty()) break;
    auto feed = [&session, &form, bytes = *piece] {
      session.count_body(bytes.size());
      return form.feed(bytes);
    };
    readable = co_await runtime::run_blocking(std::move(feed));
  }
  auto finish = [&session, &form, &failure] { session.end_of_form(form.complete(), failure); };
  co_await runtime::run_blocking(std::move(finish));
}

}  // namespace

Task<Response> upload_handler(const AppState& state, const Request& request, BodyReader& body) {
  const auto boundary = form_boundary(request);
  if (!boundary) {
    co_return Response::text(400,
                             "Invalid request body: expected multipart/form-data with a boundary",
                             "text/plain; charset=utf-8");
  }
  UploadSession session(state, static_cast<std::size_t>(body.declared_length()));
  MultipartParser form(*boundary,
                       {[&](const PartHead& part) { return session.begin_part(part); },
                        [&](std::string_view content) { return session.receive(content); }});
  co_await read_form(body, form, session);
  co_return session.answer();
}

}  // namespace velmora::http_server
