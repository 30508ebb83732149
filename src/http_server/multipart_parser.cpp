/*
 * Splits a multipart body that arrives in pieces into part heads and content, as a state machine.
 * feed passes the bytes to the handler of the current state, which returns what it has not used,
 * until nothing is left or the form has ended or failed. The usual path is preamble, headers,
 * body, after_delimiter, then headers again or end. Bytes that cannot be judged yet wait in
 * pending_ for the next piece, and a callback that returns false ends the parsing as a failure.
 */
#include "http_server/multipart_parser.h"

#include <algorithm>

#include "http_server/disposition.h"

namespace velmora::http_server {
namespace {

constexpr std::string_view CRLF = "\r\n";
constexpr std::string_view CLOSE = "--\r\n";
constexpr std::size_t MAX_HEADER_LINE = 8192;

// The length of the longest end of `bytes` that begins `pattern` without being all of it.
std::size_t partial_match_at_end(std::string_view bytes, std::string_view pattern) {
  // A whole match is left to the caller's search, so the length starts one below the pattern's.
  // For bytes "ab" CR LF and a pattern beginning CR LF "--" the result is 2.
  for (std::size_t length = std::min(bytes.size(), pattern.size() - 1); length > 0; --length) {
    if (pattern.starts_with(bytes.substr(bytes.size() - length))) return length;
  }
  return 0;
}

}  // namespace

std::optional<std::string> boundary_of(std::string_view content_type) {
  constexpr std::string_view KEY = "boundary=";
  const std::size_t at = content_type.find(KEY);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view boundary = content_type.substr(at + KEY.size());
  if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"') {
    boundary = boundary.substr(1, boundary.size() - 2);
  }
  if (boundary.empty()) return std::nullopt;
  return std::string(boundary);
}

// The searcher keeps iterators into delimiter_, so delimiter_ must stay declared before it:
// members are initialized in the order of declaration.
MultipartParser::MultipartParser(std::string_view boundary, Callbacks callbacks)
    : delimiter_(std::string(CRLF) + "--" + std::string(boundary)),
      first_line_("--" + std::string(boundary) + std::string(CRLF)),
      searcher_(delimiter_.begin(), delimiter_.end()),
      callbacks_(std::move(callbacks)) {}

bool MultipartParser::feed(std::string_view bytes) {
  while (!bytes.empty() && state_ != State::end && state_ != State::failed) {
    switch (state_) {
      case State::preamble:
        bytes = on_preamble(bytes);
        break;
      case State::headers:
        bytes = on_headers(bytes);
        break;
      case State::after_delimiter:
        bytes = on_after_delimiter(bytes);
        break;
      default:
        bytes = on_body(bytes);
        break;
    }
  }
  return state_ != State::failed;
}

std::string_view MultipartParser::on_preamble(std::string_view bytes) {
  pending_.append(bytes);
  const std::size_t at = pending_.find(first_line_);
  if (at == std::string::npos) {
    // Skipped text is dropped at once; only an end that may begin the first boundary line is kept.
    pending_.erase(0, pending_.size() - partial_match_at_end(pending_, first_line_));
    return {};
  }
  state_ = State::headers;
  head_ = {};
  return rest_after(at + first_line_.size());
}

std::string_view MultipartParser::on_headers(std::string_view bytes) {
  pending_.append(bytes);
  std::size_t start = 0;
  for (std::size_t end; (end = pending_.find(CRLF, start)) != std::string::npos;
       start = end + CRLF.size()) {
    if (end - start > MAX_HEADER_LINE) return fail();
    if (end == start) {
      state_ = State::body;
      // The head is handed over at the blank line, so begin_part comes before any content of its
      // part, and also for a part whose content is empty.
      if (!callbacks_.begin_part(head_)) return fail();
      return rest_after(end + CRLF.size());
    }
    header_line(std::string_view(pending_).substr(start, end - start));
  }
  // Finished lines are dropped, so pending_ holds just the start of an unfinished line and the
  // limit below applies to that line alone.
  pending_.erase(0, start);
  // One byte more than a line may hold: its CR, whose LF has not come yet.
  if (pending_.size() > MAX_HEADER_LINE + 1) return fail();
  return {};
}

void MultipartParser::header_line(std::string_view line) {
  // A line that read_disposition does not accept leaves the head as it was.
  if (auto head = read_disposition(line)) head_ = std::move(*head);
}

// CRLF begins the next part's headers, "--" CRLF ends the form; taken byte by byte, at most four.
std::string_view MultipartParser::on_after_delimiter(std::string_view bytes) {
  while (!bytes.empty()) {
    pending_.push_back(bytes.front());
    bytes.remove_prefix(1);
    if (pending_ == CRLF) {
      pending_.clear();
      state_ = State::headers;
      head_ = {};
      return bytes;
    }
    if (pending_ == CLOSE) {
      pending_.clear();
      state_ = State::end;
      return {};
    }
    // Checked after each byte, so a wrong one fails at once: "--" may go on to the closing mark,
    // "-x" may not. An unfinished mark stays in pending_ for the next piece.
    if (!CRLF.starts_with(pending_) && !CLOSE.starts_with(pending_)) return fail();
  }
  return bytes;
}

std::string_view MultipartParser::on_body(std::string_view bytes) {
  if (!pending_.empty()) {
    bytes = after_held(bytes);
    if (state_ != State::body || bytes.empty()) return bytes;
  }
  const auto at = std::search(bytes.begin(), bytes.end(), searcher_);
  if (at != bytes.end()) {
    const auto length = static_cast<std::size_t>(at - bytes.begin());
    if (!emit(bytes.substr(0, length))) return fail();
    state_ = State::after_delimiter;
    return bytes.substr(length + delimiter_.size());
  }
  // With the delimiter CR LF "--X", a piece "abc" CR LF "-" hands on "abc" and holds the last
  // three bytes, which after_held settles with the next piece.
  const std::size_t held = partial_match_at_end(bytes, delimiter_);
  if (!emit(bytes.substr(0, bytes.size() - held))) return fail();
  pending_.assign(bytes.substr(bytes.size() - held));
  return {};
}

// The held bytes ended the previous piece and begin the delimiter; the new bytes tell whether
// they are the delimiter, part of it still, or content after all (some of them, or all).
std::string_view MultipartParser::after_held(std::string_view bytes) {
  const std::string_view delimiter = delimiter_;
  const std::string_view held = pending_;
  // Each offset asks whether the held bytes from there on, joined with the new ones, still fit the
  // delimiter. With CR LF "-" held for the delimiter CR LF "--X", new bytes "-X" CR LF complete it
  // at offset 0 and CR LF is returned; a new "a" fits at no offset, so the held bytes are content.
  for (std::size_t skip = 0; skip < held.size(); ++skip) {
    const std::string_view start = held.substr(skip);
    const std::string_view next = bytes.substr(0, delimiter.size() - start.size());
    if (!delimiter.starts_with(start) || !delimiter.substr(start.size()).starts_with(next)) {
      continue;
    }
    if (!emit(held.substr(0, skip))) return fail();
    if (start.size() + next.size() == delimiter.size()) {
      pending_.clear();
      state_ = State::after_delimiter;
      return bytes.substr(next.size());
    }
    // Here the new bytes were too few to complete the delimiter, so `next` is all of them and
    // returning nothing loses none.
    pending_ = std::string(start).append(next);
    return {};
  }
  // `held` is a view of pending_, so it must be emitted before pending_ is cleared.
  if (!emit(held)) return fail();
  pending_.clear();
  return bytes;
}

// Empty content counts as accepted without calling back, so the callback receives at least one
// byte each time.
bool MultipartParser::emit(std::string_view content) {
  return content.empty() || callbacks_.content(content);
}

std::string_view MultipartParser::fail() {
  state_ = State::failed;
  return {};
}

std::string_view MultipartParser::rest_after(std::size_t used) {
  // The bytes a handler was given may themselves lie in rest_. They have been copied to pending_
  // by now, so overwriting rest_ here does not harm them.
  rest_.assign(pending_, used);
  pending_.clear();
  return rest_;
}

}  // namespace velmora::http_server
