#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::http_server {

// Takes a chunked request body apart as it arrives, in pieces of any size: chunk sizes, extensions
// and the trailer are dropped, the chunks' data handed on in place.
class ChunkedDecoder {
 public:
  enum class Outcome { more, end, malformed };

  // Decodes as much of `bytes` as it can; `data` is called with every run of chunk data. `used`
  // tells how many bytes were taken (fewer than given only at the end of the body).
  template <class OnData>
  Outcome feed(std::string_view bytes, std::size_t& used, OnData&& data) {
    used = 0;
    while (used < bytes.size() && state_ != State::done) {
      if (state_ == State::data) {
        const auto length =
            static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, bytes.size() - used));
        data(bytes.substr(used, length));
        used += length;
        remaining_ -= length;
        if (remaining_ == 0) state_ = State::data_end;
        continue;
      }
      if (!take_line_byte(bytes[used++])) return Outcome::malformed;
    }
    return state_ == State::done ? Outcome::end : Outcome::more;
  }

 private:
  enum class State { size, data, data_end, trailer, done };

  bool take_line_byte(char byte);
  bool end_of_line();

  State state_ = State::size;
  std::string line_;
  std::uint64_t remaining_ = 0;
};

}  // namespace velmora::http_server
