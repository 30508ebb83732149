#include "http_server/upload_handler.h"

#include <utility>

#include "http_server/multipart_parser.h"
#include "http_server/upload_session.h"

namespace velmora::http_server {
namespace {

constexpr const char* CONTENT_TYPE = "Content-Type";

// The multipart reader needs a multipart/form-data body with its boundary; anything else is
// refused before the handler's work starts, with a short explanation.
bool multipart_with_boundary(const httplib::Request& request) {
  if (!request.is_multipart_form_data()) return false;
  return request.get_header_value(CONTENT_TYPE).find("boundary=") != std::string::npos;
}

std::size_t declared_length(const httplib::Request& request) {
  return static_cast<std::size_t>(request.get_header_value<std::uint64_t>("Content-Length"));
}

// The library's own multipart reader copies and searches the body byte by byte, which added two
// thirds to the time of receiving it; the body is read as plain bytes and the form read here. The
// library chooses its reader by the request's content type at the moment the body is read, so
// for that moment the type is shown as plain bytes. The request is the server's own object, which
// handlers are only given a const view of.
bool read_plain_body(const httplib::Request& request, const httplib::ContentReader& reader,
                     const httplib::ContentReceiver& receiver) {
  auto& headers = const_cast<httplib::Headers&>(request.headers);
  std::string& type = headers.equal_range(CONTENT_TYPE).first->second;
  const std::string form_type = std::exchange(type, "application/octet-stream");
  const bool read = reader(receiver);
  type = form_type;
  return read;
}

bool read_form(const httplib::Request& request, const httplib::ContentReader& reader,
               UploadSession& session) {
  const auto boundary = boundary_of(request.get_header_value(CONTENT_TYPE));
  if (!boundary) return false;
  MultipartParser form(*boundary,
                       {[&](const PartHead& part) { return session.begin_part(part); },
                        [&](std::string_view content) { return session.receive(content); }});
  const bool read = read_plain_body(request, reader, [&](const char* data, std::size_t length) {
    return session.count_body(length) && form.feed({data, length});
  });
  return read && form.complete();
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
  session.end_of_form(read_form(request, reader, session));
  session.answer(response);
}

}  // namespace velmora::http_server
