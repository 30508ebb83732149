/*
 * Decides what stored photo files are called and recognises those names again. The functions work
 * on text and bytes alone, without looking at the disk. One table of extensions drives both
 * normalising and recognising, so a name built with a normalised extension and a lower-case
 * version-4 UUID passes is_library_file_name.
 */
#include "photo_db/naming.h"

#include <array>
#include <utility>

#include "photo_db/image_codec.h"
#include "photo_db/text.h"

namespace velmora::photo_db::naming {
namespace {

// Accepted text first, stored extension second. "jpeg" and "tiff" are accepted but never stored,
// so a file named "{id}.jpeg" is not taken for the library's own.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> EXTENSIONS = {{
    {"jpg", "jpg"},
    {"jpeg", "jpg"},
    {"png", "png"},
    {"bmp", "bmp"},
    {"gif", "gif"},
    {"tif", "tif"},
    {"tiff", "tif"},
    {"webp", "webp"},
}};

bool is_separator(char c) { return c == '/' || c == '\\'; }

// 36 characters, lower-case hex digits in groups of 8-4-4-4-12, version 4, RFC 4122 variant.
bool is_uuid_v4(std::string_view text) {
  // Also makes the fixed positions 14 and 19 below valid to read.
  if (text.size() != 36) return false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    const bool hyphen = at == 8 || at == 13 || at == 18 || at == 23;
    // Refuses both a missing hyphen at one of the four places and a hyphen anywhere else.
    if (hyphen != (c == '-')) return false;
    if (!hyphen && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return text[14] == '4' && std::string_view("89ab").find(text[19]) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> normalize_extension(std::string_view text) {
  const std::string lowered = ascii_lower(text);
  for (const auto& [accepted, extension] : EXTENSIONS) {
    if (lowered == accepted) return std::string(extension);
  }
  return std::nullopt;
}

bool is_known_extension(std::string_view lowered) {
  for (const auto& entry : EXTENSIONS) {
    if (lowered == entry.first) return true;
  }
  return false;
}

std::string extension_from_content(std::span<const std::uint8_t> data) {
  const auto format = detect_format(data);
  if (!format) return "jpg";
  switch (*format) {
    case ImageFormat::Png:
      return "png";
    case ImageFormat::Gif:
      return "gif";
    case ImageFormat::WebP:
      return "webp";
    case ImageFormat::Tiff:
      return "tif";
    case ImageFormat::Bmp:
      return "bmp";
    case ImageFormat::Jpeg:
      break;
  }
  return "jpg";
}

std::optional<std::string> file_name(std::string_view path) {
  // Components are what lies between separators; empty ones and "." name nothing.
  std::optional<std::string_view> last;
  std::size_t start = 0;
  // Runs one step past the end so that the last component is closed without a trailing separator:
  // in "a/b.png", i = 1 closes "a" and i = 7 closes "b.png".
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !is_separator(path[i])) continue;
    const auto component = path.substr(start, i - start);
    if (!component.empty() && component != ".") last = component;
    start = i + 1;
  }
  // "a/." gives "a" because "." is skipped, while "a/.." gives nothing.
  if (!last || *last == "..") return std::nullopt;
  return std::string(*last);
}

std::optional<std::string> extension_of(std::string_view name) {
  if (name == "..") return std::nullopt;
  const auto dot = name.rfind('.');
  // ".png" has no extension, and "a.tar.gz" has "gz".
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return std::string(name.substr(dot + 1));
}

bool is_library_file_name(std::string_view name) {
  if (name.starts_with("thum_") && name.ends_with(".jpg")) {
    // 9 is the length of "thum_" plus ".jpg". The two cannot overlap, so the subtraction does not
    // wrap.
    return is_uuid_v4(name.substr(5, name.size() - 9));
  }
  // Splits at the first dot, so "{id}.tar.png" is compared as "tar.png" and refused.
  const auto dot = name.find('.');
  if (dot == std::string_view::npos || !is_uuid_v4(name.substr(0, dot))) return false;
  const auto extension = name.substr(dot + 1);
  for (const auto& [accepted, stored] : EXTENSIONS) {
    if (extension == stored) return true;
  }
  return false;
}

}  // namespace velmora::photo_db::naming
