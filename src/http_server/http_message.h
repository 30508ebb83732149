#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"

namespace velmora::http_server {

// One HTTP/1.x request head as read from the connection.
struct Request {
  std::string method;
  std::string path;   // the target up to its "?"
  std::string query;  // after the "?", as sent
  int minor_version = 1;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case

  // The first header of that name (given in lower case).
  std::optional<std::string_view> header(std::string_view name) const;
  // The percent-decoded value of the first query parameter of that name.
  std::optional<std::string> query_value(std::string_view name) const;
  // The connection stays open for another request after this one's answer.
  bool keeps_alive() const;
};

// The request line and header lines, the blank line that ends them left out. The error is the
// status to answer: 400 for a head that is not HTTP, 505 for a version other than 1.0 or 1.1.
core::Result<Request, int> parse_request_head(std::string_view head);

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  static Response empty(int status) { return Response{status, {}, {}}; }
  static Response text(int status, std::string body, std::string content_type);
};

// The status line and headers, with the body's length and whether the connection stays open.
std::string response_head(const Response& response, bool keep_alive);

}  // namespace velmora::http_server
