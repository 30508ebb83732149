/*
 * Encodes bytes as base64 text and decodes such text strictly, using tables built at compile time.
 * Encoding looks up two characters for every 12 bits, taking six bytes at a time, then three, then
 * a padded remainder. Decoding ORs four table entries per quantum and tests the result once for
 * bad characters; the last quantum takes a slower path that knows about padding. The text is
 * searched for the offending character only after a quantum has failed.
 */
#include "core/base64.h"

#include <array>
#include <bit>
#include <cstring>

namespace velmora::core::base64 {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Valid entries stay below 2^24, so a single bad one makes the OR-ed word exactly this value,
// whatever the others are.
constexpr std::uint32_t kBad = 0x01FFFFFF;
static_assert(std::endian::native == std::endian::little,
              "the decode tables assume little-endian words");

// Two output characters for every 12-bit group: one lookup yields half a quantum.
constexpr auto kPairs = [] {
  std::array<std::array<char, 2>, 4096> pairs{};
  // Index 0x4D6, the first 12 bits of "Man", splits into 19 and 22 and gives "TW".
  for (int i = 0; i < 4096; ++i) pairs[i] = {kAlphabet[i >> 6], kAlphabet[i & 63]};
  return pairs;
}();

constexpr int sextet(unsigned char c) {
  for (int i = 0; i < 64; ++i) {
    if (static_cast<unsigned char>(kAlphabet[i]) == c) return i;
  }
  return -1;
}

// One table per position in a quantum, laid out so that OR-ing the four entries gives the three
// decoded bytes in memory order (little-endian word); any invalid character sets bits >= 2^24.
using DecodeTable = std::array<std::uint32_t, 256>;
constexpr DecodeTable make_table(int position) {
  DecodeTable table{};
  for (int c = 0; c < 256; ++c) {
    const int v = sextet(static_cast<unsigned char>(c));
    if (v < 0) {
      table[c] = kBad;
      continue;
    }
    const auto u = static_cast<std::uint32_t>(v);
    // "TWFu" has the values 19, 22, 5 and 46, whose entries are 0x4C, 0x6001, 0x400100 and
    // 0x2E0000; together they make 0x6E614D, which lies in memory as the bytes of "Man".
    switch (position) {
      case 0:
        table[c] = u << 2;
        break;
      case 1:
        table[c] = (u >> 4) | ((u & 0x0F) << 12);
        break;
      case 2:
        table[c] = ((u >> 2) << 8) | ((u & 0x03) << 22);
        break;
      default:
        table[c] = u << 16;
        break;
    }
  }
  return table;
}
constexpr DecodeTable kD0 = make_table(0);
constexpr DecodeTable kD1 = make_table(1);
constexpr DecodeTable kD2 = make_table(2);
constexpr DecodeTable kD3 = make_table(3);

std::uint32_t lookup(const unsigned char* q) {
  return kD0[q[0]] | kD1[q[1]] | kD2[q[2]] | kD3[q[3]];
}

std::string describe(unsigned char c) {
  if (c >= 0x21 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
  return "byte " + std::to_string(c);
}

Err<std::string> bad_character(std::string_view text, std::size_t quantum_start) {
  // The offset reported counts from the start of the whole text, not from the quantum.
  for (std::size_t i = quantum_start; i < text.size(); ++i) {
    if (sextet(static_cast<unsigned char>(text[i])) < 0) {
      return Err{"invalid character " + describe(static_cast<unsigned char>(text[i])) +
                 " at offset " + std::to_string(i)};
    }
  }
  return Err{std::string("invalid character")};
}

// The last quantum, which alone may carry "=" padding.
Result<void> decode_last(std::string_view text, std::size_t at, std::uint8_t* out) {
  const auto* q = reinterpret_cast<const unsigned char*>(text.data() + at);
  // A "=" in any other place counts as data and fails the sextet lookup below, so "T=Q=" and
  // "====" are refused.
  const int pad = q[3] != '=' ? 0 : (q[2] == '=' ? 2 : 1);
  const int data_chars = 4 - pad;
  int v[4] = {0, 0, 0, 0};
  for (int i = 0; i < data_chars; ++i) {
    v[i] = sextet(q[i]);
    if (v[i] < 0) return bad_character(text, at);
  }
  // Keeps one spelling per value: "TQ==" decodes to "M", while "TR==" differs only in bits that
  // would be dropped and is refused.
  if ((pad == 2 && (v[1] & 0x0F) != 0) || (pad == 1 && (v[2] & 0x03) != 0)) {
    return Err{"non-zero leftover bits before the padding at offset " +
               std::to_string(at + data_chars - 1)};
  }
  const std::uint32_t bits = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
  out[0] = static_cast<std::uint8_t>(bits >> 16);
  if (pad < 2) out[1] = static_cast<std::uint8_t>(bits >> 8);
  if (pad < 1) out[2] = static_cast<std::uint8_t>(bits);
  return {};
}

}  // namespace

std::string encode(std::span<const std::uint8_t> bytes) {
  const std::size_t n = bytes.size();
  std::string text((n + 2) / 3 * 4, '\0');
  const std::uint8_t* in = bytes.data();
  char* out = text.data();
  std::size_t i = 0;
  // Six input bytes per step, read as one big-endian word while at least eight remain.
  for (; i + 8 <= n; i += 6, out += 8) {
    // Eight bytes are loaded but six are used: the top 48 bits, cut into 12-bit groups at shifts
    // 52, 40, 28 and 16.
    std::uint64_t word;
    std::memcpy(&word, in + i, 8);
    word = __builtin_bswap64(word);
    const auto group = [&](int shift) {
      std::uint16_t pair;
      std::memcpy(&pair, kPairs[(word >> shift) & 0xFFF].data(), 2);
      return static_cast<std::uint64_t>(pair);
    };
    // The first group takes the low bits, because a little-endian store writes those first.
    const std::uint64_t chars =
        group(52) | (group(40) << 16) | (group(28) << 32) | (group(16) << 48);
    std::memcpy(out, &chars, 8);
  }
  for (; i + 3 <= n; i += 3, out += 4) {
    const std::uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    std::memcpy(out, kPairs[v >> 12].data(), 2);
    std::memcpy(out + 2, kPairs[v & 0xFFF].data(), 2);
  }
  if (const std::size_t rest = n - i; rest > 0) {
    // Missing bytes count as zero bits: the single byte 0x4D becomes 0x4D0000, whose first sextets
    // are 19 and 16, giving "TQ==".
    const std::uint32_t v = (in[i] << 16) | (rest == 2 ? in[i + 1] << 8 : 0);
    out[0] = kAlphabet[v >> 18];
    out[1] = kAlphabet[(v >> 12) & 63];
    out[2] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out[3] = '=';
  }
  return text;
}

Result<std::vector<std::uint8_t>> decode(std::string_view text) {
  const std::size_t n = text.size();
  if (n % 4 != 0) {
    return Err{"invalid length " + std::to_string(n) + ": not a multiple of 4"};
  }
  if (n == 0) return std::vector<std::uint8_t>{};
  // At least four characters are present here, so both looks back stay inside the text.
  const std::size_t pad = text[n - 1] != '=' ? 0 : (text[n - 2] == '=' ? 2 : 1);
  // One spare byte lets every full quantum store a whole 32-bit word.
  std::vector<std::uint8_t> bytes(n / 4 * 3 + 1);
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  std::uint8_t* out = bytes.data();
  const std::size_t last = n - 4;
  for (std::size_t at = 0; at < last; at += 4, out += 3) {
    const std::uint32_t word = lookup(in + at);
    if (word >= kBad) return bad_character(text, at);
    // Four bytes are stored for three decoded; the fourth is zero, and the next quantum writes
    // over it.
    std::memcpy(out, &word, 4);
  }
  if (auto status = decode_last(text, last, out); !status) return Err{std::move(status).error()};
  bytes.resize(n / 4 * 3 - pad);
  return bytes;
}

}  // namespace velmora::core::base64
