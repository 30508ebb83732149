#include "http_server/photo_signature.h"

#include <algorithm>
#include <array>

namespace velmora::http_server {
namespace {

using namespace std::string_view_literals;

// A format's first bytes, and for WebP the mark that follows the container's length.
struct Signature {
  std::string_view start;
  std::string_view at_eight = {};
};

constexpr std::array SIGNATURES = {
    Signature{"\xFF\xD8\xFF"sv},       // JPEG
    Signature{"\x89PNG\r\n\x1A\n"sv},  // PNG
    Signature{"GIF87a"sv},             // GIF
    Signature{"GIF89a"sv},             //
    Signature{"BM"sv},                 // BMP
    Signature{"II*\0"sv},              // TIFF, little-endian
    Signature{"MM\0*"sv},              // TIFF, big-endian
    Signature{"RIFF"sv, "WEBP"sv},     // WebP
};

bool has(std::string_view leading, const Signature& signature) {
  if (!leading.starts_with(signature.start)) return false;
  return signature.at_eight.empty() ||
         leading.substr(std::min<std::size_t>(8, leading.size())).starts_with(signature.at_eight);
}

}  // namespace

bool starts_like_photo(std::string_view leading) {
  return std::any_of(SIGNATURES.begin(), SIGNATURES.end(),
                     [&](const Signature& signature) { return has(leading, signature); });
}

}  // namespace velmora::http_server
