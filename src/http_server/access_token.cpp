/*
 * Makes random hex tokens and checks a given token against the expected one.
 */
#include "http_server/access_token.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "core/fs_error.h"

namespace velmora::http_server {

core::Result<std::string> new_access_token() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
  // continues from `filled` until all 16 are there.
  while (filled < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return core::Err{core::errno_text(errno)};
    }
    filled += static_cast<std::size_t>(got);
  }
  constexpr std::string_view DIGITS = "0123456789abcdef";
  std::string token;
  for (const auto byte : bytes) {
    token.push_back(DIGITS[byte >> 4]);
    token.push_back(DIGITS[byte & 0xF]);
  }
  return token;
}

bool token_matches(std::string_view expected, std::string_view given) {
  // An empty expected token matches nothing, not even an empty given one.
  if (expected.empty() || expected.size() != given.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Differing bits gather here without an early exit, so every byte is visited wherever the
    // first mismatch lies.
    difference |= static_cast<unsigned char>(expected[i] ^ given[i]);
  }
  return difference == 0;
}

}  // namespace velmora::http_server
