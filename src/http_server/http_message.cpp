/*
 * Turns the text of an HTTP/1.x request head into a Request and a Response into the text of its
 * head. parse_request_head hands the first line to parse_request_line, then adds one header for
 * each further line; a failure carries the status to answer. Header names are stored in lower
 * case, which the lookups by name rely on. The query is kept as sent and decoded only when a value
 * is asked for.
 */
#include "http_server/http_message.h"

#include <algorithm>
#include <cctype>

namespace velmora::http_server {
namespace {

constexpr std::string_view CRLF = "\r\n";

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && lower(a) == lower(b);
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A token is non-empty printable ASCII without separators. Both the method and the header names
// must pass this.
bool is_token(std::string_view text) {
  constexpr std::string_view SEPARATORS = "()<>@,;:\\\"/[]?={} \t";
  return !text.empty() && std::all_of(text.begin(), text.end(), [&](unsigned char c) {
    return c > 0x20 && c < 0x7F && SEPARATORS.find(static_cast<char>(c)) == std::string_view::npos;
  });
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A "%" without two hex digits after it is kept as it stands, and "+" becomes a space: "a%20b+c%4"
// gives "a b c%4".
std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out.push_back(' ');
    } else if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
               hex_digit(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// "METHOD target HTTP/1.x"
core::Result<Request, int> parse_request_line(std::string_view line) {
  const auto first = line.find(' ');
  const auto last = line.rfind(' ');
  // Equal positions mean a single space, so one of the three parts is absent: "GET /" is answered
  // with 400.
  if (first == std::string_view::npos || first == last) return core::Err{400};
  Request request;
  request.method = std::string(line.substr(0, first));
  const std::string_view target = line.substr(first + 1, last - first - 1);
  const std::string_view version = line.substr(last + 1);
  // Splitting at the first and last space leaves extra spaces inside the target, where they are
  // refused here: "GET /a b HTTP/1.1" has the target "/a b". Targets that do not begin with "/",
  // such as "*" or a full URL, are refused as well.
  if (!is_token(request.method) || target.empty() || target.front() != '/' ||
      target.find(' ') != std::string_view::npos || !version.starts_with("HTTP/")) {
    return core::Err{400};
  }
  // The "HTTP/" prefix has been checked by now, so what matches neither version is HTTP of another
  // version: "HTTP/2.0" gives 505, while "FTP/1.0" already gave 400.
  if (version == "HTTP/1.1") {
    request.minor_version = 1;
  } else if (version == "HTTP/1.0") {
    request.minor_version = 0;
  } else {
    return core::Err{505};
  }
  const auto question = target.find('?');
  request.path = std::string(target.substr(0, question));
  if (question != std::string_view::npos) request.query = std::string(target.substr(question + 1));
  return request;
}

const char* reason(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 413:
      return "Payload Too Large";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return "Unknown";
  }
}

}  // namespace

// The comparison is exact, so a name with capitals finds nothing. The view points into this
// request's headers and must not outlive them.
std::optional<std::string_view> Request::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

// Pairs are split before decoding, so an encoded "&" or "=" stays inside its value: "a=1%262"
// gives "1&2" for "a". A name without "=" gives an empty string, which differs from the nothing
// returned for an absent name.
std::optional<std::string> Request::query_value(std::string_view name) const {
  std::string_view rest = query;
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
    const auto equals = pair.find('=');
    if (percent_decoded(pair.substr(0, equals)) != name) continue;
    return equals == std::string_view::npos ? std::string()
                                            : percent_decoded(pair.substr(equals + 1));
  }
  return std::nullopt;
}

// HTTP/1.0 closes unless the client asks to keep the connection; HTTP/1.1 keeps it unless the
// client asks to close.
bool Request::keeps_alive() const {
  const auto connection = header("connection");
  if (minor_version == 0) return connection && equals_ignoring_case(*connection, "keep-alive");
  return !connection || !equals_ignoring_case(*connection, "close");
}

core::Result<Request, int> parse_request_head(std::string_view head) {
  auto end = head.find(CRLF);
  auto request = parse_request_line(head.substr(0, end));
  if (!request) return request;
  // `end` is where the current line stops, and npos marks the last line. For "GET / HTTP/1.1",
  // CRLF, "Host: a" it is 14; 16 bytes are dropped, the next search finds no CRLF, and the loop
  // ends after storing "host" with "a". A trailing CRLF would leave an empty line, which has no
  // colon and gives 400.
  while (end != std::string_view::npos) {
    head.remove_prefix(end + CRLF.size());
    end = head.find(CRLF);
    const std::string_view line = head.substr(0, end);
    const auto colon = line.find(':');
    // The name is tested untrimmed, so a space before the colon or a continuation line that begins
    // with a space or tab gives 400.
    if (colon == std::string_view::npos || !is_token(line.substr(0, colon))) return core::Err{400};
    request->headers.emplace_back(lower(line.substr(0, colon)),
                                  std::string(trim(line.substr(colon + 1))));
  }
  return request;
}

Response Response::text(int status, std::string body, std::string content_type) {
  return Response{status, {{"content-type", std::move(content_type)}}, std::move(body)};
}

// The content-length and connection lines are added here, so response.headers must not hold them
// or they would be sent twice. The body itself is not appended.
std::string response_head(const Response& response, bool keep_alive) {
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status);
  head += CRLF;
  for (const auto& [name, value] : response.headers)
    head += name + ": " + value + std::string(CRLF);
  head += "content-length: " + std::to_string(response.body.size()) + std::string(CRLF);
  head += keep_alive ? "connection: keep-alive\r\n" : "connection: close\r\n";
  head += CRLF;
  return head;
}

}  // namespace velmora::http_server
