#include "http_server/saved_path.h"

#include <cstdint>

namespace velmora::http_server {
namespace {

// An identifier (36), a dot and the extension fit the usual 255-byte limit of a file name.
constexpr std::size_t MAX_EXTENSION_BYTES = 255 - 37;
constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at `at`, or 0.
std::size_t sequence_length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint8_t low = 0x80, high = 0xBF;  // bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = at + 2; i < at + length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

bool usable_in_file_name(std::string_view extension) {
  if (extension.size() > MAX_EXTENSION_BYTES) return false;
  for (const char c : extension) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return utf8_text(extension) == extension;
}

}  // namespace

std::string utf8_text(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = sequence_length(bytes, at);
    if (length == 0) {
      text.append(REPLACEMENT);
      ++at;
    } else {
      text.append(bytes.substr(at, length));
      at += length;
    }
  }
  return text;
}

std::string upload_extension(std::string_view filename) {
  const std::size_t separator = filename.find_last_of("/\\");
  const std::string_view component =
      separator == std::string_view::npos ? filename : filename.substr(separator + 1);
  const std::size_t dot = component.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || component == "..") {
    return std::string(DEFAULT_EXTENSION);
  }
  const std::string_view extension = component.substr(dot + 1);
  if (!usable_in_file_name(extension)) return std::string(DEFAULT_EXTENSION);
  return std::string(extension);
}

std::filesystem::path saved_path(const std::filesystem::path& upload_dir, std::string_view id,
                                 std::string_view filename) {
  return upload_dir / (std::string(id) + "." + upload_extension(filename));
}

}  // namespace velmora::http_server
