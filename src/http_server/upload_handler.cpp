#include "http_server/upload_handler.h"

#include "http_server/upload_session.h"

namespace velmora::http_server {
namespace {

// The multipart reader needs a multipart/form-data body with its boundary; anything else is
// refused before the handler's work starts, with a short explanation.
bool multipart_with_boundary(const httplib::Request& request) {
  if (!request.is_multipart_form_data()) return false;
  return request.get_header_value("Content-Type").find("boundary=") != std::string::npos;
}

std::size_t declared_length(const httplib::Request& request) {
  return static_cast<std::size_t>(request.get_header_value<std::uint64_t>("Content-Length"));
}

}  // namespace

void upload_handler(const AppState& state, const httplib::Request& request,
                    httplib::Response& response, const httplib::ContentReader& reader) {
  if (!multipart_with_boundary(request)) {
    response.status = 400;
    response.set_content("Invalid request body: expected multipart/form-data with a boundary",
                         "text/plain; charset=utf-8");
    return;
  }
  UploadSession session(state, declared_length(request));
  const bool complete =
      reader([&](const httplib::MultipartFormData& part) { return session.begin_part(part); },
             [&](const char* data, std::size_t length) { return session.receive(data, length); });
  session.end_of_form(complete);
  session.answer(response);
}

}  // namespace velmora::http_server
