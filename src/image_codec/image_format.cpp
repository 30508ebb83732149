/*
 * Tells an image's format from its leading bytes and gives each format's media type. Detection
 * tries fixed signatures in turn and yields nothing when none fits.
 */
#include "image_codec/image_format.h"

#include <cstring>
#include <string_view>

namespace velmora::image_codec {
namespace {

bool starts_with(std::span<const std::uint8_t> data, std::string_view magic, std::size_t at = 0) {
  // The length test comes first so that short data is never read past its end: WEBP at offset 8
  // needs 12 bytes.
  return data.size() >= at + magic.size() &&
         std::memcmp(data.data() + at, magic.data(), magic.size()) == 0;
}

}  // namespace

std::optional<ImageFormat> detect_format(std::span<const std::uint8_t> data) {
  if (starts_with(data, "\xFF\xD8\xFF")) return ImageFormat::Jpeg;
  if (starts_with(data, "\x89PNG\r\n\x1A\n")) return ImageFormat::Png;
  if (starts_with(data, "GIF87a") || starts_with(data, "GIF89a")) return ImageFormat::Gif;
  if (starts_with(data, "RIFF") && starts_with(data, "WEBP", 8)) return ImageFormat::WebP;
  // The length is given because the signature holds a zero byte, where a plain literal would end:
  // MM alone would match.
  if (starts_with(data, std::string_view("II*\0", 4)) ||
      starts_with(data, std::string_view("MM\0*", 4))) {
    return ImageFormat::Tiff;
  }
  if (starts_with(data, "BM")) return ImageFormat::Bmp;
  return std::nullopt;
}

std::string_view media_type(ImageFormat format) {
  switch (format) {
    case ImageFormat::Jpeg:
      return "image/jpeg";
    case ImageFormat::Png:
      return "image/png";
    case ImageFormat::Gif:
      return "image/gif";
    case ImageFormat::WebP:
      return "image/webp";
    case ImageFormat::Tiff:
      return "image/tiff";
    case ImageFormat::Bmp:
      return "image/bmp";
  }
  return "application/octet-stream";
}

}  // namespace velmora::image_codec
