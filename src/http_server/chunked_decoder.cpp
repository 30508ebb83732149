#include "http_server/chunked_decoder.h"

#include <charconv>

namespace velmora::http_server {
namespace {

// A size line, a trailer line: longer ones are not a body but an attack on memory.
constexpr std::size_t MAX_LINE = 4096;
// Sixteen hex digits hold any 64-bit size; more would overflow.
constexpr std::size_t MAX_SIZE_DIGITS = 15;

}  // namespace

bool ChunkedDecoder::take_line_byte(char byte) {
  if (byte != '\n') {
    if (line_.size() >= MAX_LINE) return false;
    line_.push_back(byte);
    return true;
  }
  if (line_.empty() || line_.back() != '\r') return false;
  line_.pop_back();
  const bool ok = end_of_line();
  line_.clear();
  return ok;
}

bool ChunkedDecoder::end_of_line() {
  switch (state_) {
    case State::data_end:
      if (!line_.empty()) return false;
      state_ = State::size;
      return true;
    case State::trailer:
      if (line_.empty()) state_ = State::done;
      return true;
    default: {
      const std::string_view digits =
          std::string_view(line_).substr(0, line_.find_first_of("; \t"));
      if (digits.empty() || digits.size() > MAX_SIZE_DIGITS) return false;
      const auto [end, error] =
          std::from_chars(digits.data(), digits.data() + digits.size(), remaining_, 16);
      if (error != std::errc() || end != digits.data() + digits.size()) return false;
      state_ = remaining_ == 0 ? State::trailer : State::data;
      return true;
    }
  }
}

}  // namespace velmora::http_server
