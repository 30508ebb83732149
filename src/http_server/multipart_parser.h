#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::http_server {

// What a part's headers say about it.
struct PartHead {
  std::string name;
  std::string filename;
};

// The boundary of a multipart content type: everything after "boundary=", without surrounding
// quotes; nothing when it is absent or empty.
std::optional<std::string> boundary_of(std::string_view content_type);

// Reads a multipart/form-data body as it arrives, in pieces of any size, and hands each part's
// content on in place: content bytes are never gathered here, only the few bytes that may begin
// a delimiter at the end of a piece. The form's rules are those the server has always applied:
// bytes before the first "--{boundary}" line are skipped; a delimiter is CRLF "--{boundary}",
// followed by CRLF for a next part or "--" CRLF for the end; anything else after it, a header
// line above 8,192 bytes or lines not ending in CRLF make the form unreadable. Bytes after the
// end are ignored.
class MultipartParser {
 public:
  struct Callbacks {
    std::function<bool(const PartHead&)> begin_part;
    std::function<bool(std::string_view)> content;
  };

  MultipartParser(std::string_view boundary, Callbacks callbacks);
  // The searcher refers to the delimiter text of its own object.
  MultipartParser(const MultipartParser&) = delete;
  MultipartParser& operator=(const MultipartParser&) = delete;

  // The next bytes of the body. False once the form cannot be read on or a callback refused.
  bool feed(std::string_view bytes);
  // The form's closing delimiter has been read.
  bool complete() const { return state_ == State::end; }

 private:
  enum class State { preamble, headers, after_delimiter, body, end, failed };

  std::string_view on_preamble(std::string_view bytes);
  std::string_view on_headers(std::string_view bytes);
  std::string_view on_after_delimiter(std::string_view bytes);
  std::string_view on_body(std::string_view bytes);
  std::string_view after_held(std::string_view bytes);
  void header_line(std::string_view line);
  bool emit(std::string_view content);
  std::string_view fail();
  // Moves what follows `used` bytes of the pending bytes to `rest_` and returns it.
  std::string_view rest_after(std::size_t used);

  const std::string delimiter_;   // CRLF "--" boundary
  const std::string first_line_;  // "--" boundary CRLF
  const std::boyer_moore_horspool_searcher<std::string::const_iterator> searcher_;
  Callbacks callbacks_;
  State state_ = State::preamble;
  PartHead head_;
  std::string pending_;  // bytes of a line, of a possible delimiter, or after a delimiter
  std::string rest_;     // bytes after the pending ones, still to be read
};

}  // namespace velmora::http_server
