/*
 * Turns the file name a client sent into a path inside the upload folder. Of that name only the
 * extension survives, and only after a check; the rest of the saved name is the identifier.
 */
#include "http_server/saved_path.h"

#include <cstdint>

#include "core/utf8.h"

namespace velmora::http_server {
namespace {

// An identifier (36), a dot and the extension fit the usual 255-byte limit of a file name.
constexpr std::size_t MAX_EXTENSION_BYTES = 255 - 37;

bool usable_in_file_name(std::string_view extension) {
  if (extension.size() > MAX_EXTENSION_BYTES) return false;
  for (const char c : extension) {
    // Unsigned, because where char is signed the bytes from 0x80 up would be negative and count as
    // control characters.
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return core::is_valid_utf8(extension);
}

}  // namespace

std::string upload_extension(std::string_view filename) {
  const std::size_t separator = filename.find_last_of("/\\");
  const std::string_view component =
      separator == std::string_view::npos ? filename : filename.substr(separator + 1);
  const std::size_t dot = component.rfind('.');
  // "a/b.tar.gz" gives "gz"; ".png" has its only dot at 0 and gives "jpg".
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
