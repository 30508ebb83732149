#include "photo_db/image_codec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vips/vips8>

#include "core/fatal.h"
#include "image_codec/vips_blob.h"
#include "image_codec/vips_session.h"

namespace velmora::photo_db {
namespace {

using image_codec::BlobRef;
using vips::VImage;

// The header alone: no pixel is decoded until a pipeline pulls them.
VImage load_header(ImageFormat format, VipsBlob* blob) {
  auto options = [] { return VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL); };
  switch (format) {
    case ImageFormat::Jpeg:
      return VImage::jpegload_buffer(blob, options());
    case ImageFormat::Png:
      return VImage::pngload_buffer(blob, options());
    case ImageFormat::Gif:
      return VImage::gifload_buffer(blob, options());
    case ImageFormat::WebP:
      return VImage::webpload_buffer(blob, options());
    case ImageFormat::Tiff:
      return VImage::tiffload_buffer(blob, options());
    case ImageFormat::Bmp:
      // libvips has no BMP decoder of its own; ImageMagick's serves, and only for BMP content.
      return VImage::magickload_buffer(blob, options());
  }
  core::fatal("unknown image format");
}

// Read from the header, before any pixel is decoded.
std::optional<std::string> over_decoding_limit(const VImage& image) {
  const std::uint64_t bytes = static_cast<std::uint64_t>(image.width()) * image.height() *
                              image.bands() * vips_format_sizeof(image.format());
  if (bytes <= DECODE_LIMIT_BYTES) return std::nullopt;
  return "the image of " + std::to_string(image.width()) + "x" + std::to_string(image.height()) +
         " pixels needs " + std::to_string(bytes) + " bytes decoded, more than the limit of " +
         std::to_string(DECODE_LIMIT_BYTES);
}

int orientation_of(const VImage& image) {
  if (image.get_typeof("orientation") == 0) return 1;
  const int orientation = image.get_int("orientation");
  return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

// The upright photo's size: a quarter turn (orientations 5 to 8) swaps the stored sides.
std::pair<int, int> upright_size(const VImage& header) {
  const bool turned = orientation_of(header) >= 5;
  return turned ? std::pair(header.height(), header.width())
                : std::pair(header.width(), header.height());
}

// Exactly w × h and upright. The thumbnail operation shrinks while it decodes where the format
// allows (a JPEG by up to 8 in its DCT), so a large photo is never held at full size, and it
// turns the reduced image by the orientation tag.
VImage upright_thumbnail(VipsBlob* blob, int width, int height) {
  VImage image = VImage::thumbnail_buffer(blob, width,
                                          VImage::option()
                                              ->set("height", height)
                                              ->set("size", VIPS_SIZE_FORCE)
                                              ->set("option_string", "fail_on=error"));
  if (image.width() != width || image.height() != height) {
    throw vips::VError("resampling gave " + std::to_string(image.width()) + "x" +
                       std::to_string(image.height()) + " pixels instead of " +
                       std::to_string(width) + "x" + std::to_string(height));
  }
  return image;
}

VImage to_8_bit(VImage image) {
  switch (image.format()) {
    case VIPS_FORMAT_UCHAR:
      break;
    case VIPS_FORMAT_FLOAT:
    case VIPS_FORMAT_DOUBLE:
      image = (image * 255.0).cast(VIPS_FORMAT_UCHAR);
      break;
    default:
      image = image.cast(VIPS_FORMAT_UCHAR, VImage::option()->set("shift", true));
      break;
  }
  const auto interpretation =
      image.bands() <= 2 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB;
  return image.copy(VImage::option()->set("interpretation", interpretation));
}

// 8-bit RGB: CMYK converted, deeper samples reduced, alpha flattened onto white as on the printed
// page, grey spread to three channels.
VImage to_rgb8(VImage image) {
  if (image.interpretation() == VIPS_INTERPRETATION_CMYK)
    image = image.colourspace(VIPS_INTERPRETATION_sRGB);
  image = to_8_bit(image);
  if (image.has_alpha()) {
    image = image.flatten(VImage::option()->set("background", std::vector<double>{255.0}))
                .cast(VIPS_FORMAT_UCHAR);
  }
  if (image.bands() < 3)
    image = VImage::bandjoin(std::vector<VImage>{image[0], image[0], image[0]});
  if (image.bands() > 3) image = image.extract_band(0, VImage::option()->set("n", 3));
  return image.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

}  // namespace

std::pair<int, int> thumbnail_size(int width, int height) {
  const float side = static_cast<float>(THUMBNAIL_LONG_SIDE);
  if (width > height) {
    const int t = static_cast<int>(static_cast<float>(height) / static_cast<float>(width) * side);
    return {THUMBNAIL_LONG_SIDE, std::max(t, 1)};
  }
  const int t = static_cast<int>(static_cast<float>(width) / static_cast<float>(height) * side);
  return {std::max(t, 1), THUMBNAIL_LONG_SIDE};
}

core::Result<Thumbnail> make_thumbnail(std::span<const std::uint8_t> data) {
  const auto format = detect_format(data);
  if (!format) return core::Err{std::string("the image format could not be determined")};
  image_codec::begin_operation();
  const BlobRef bytes(data);
  try {
    const VImage header = load_header(*format, bytes.blob);
    if (auto over = over_decoding_limit(header)) return core::Err{std::move(*over)};
    const auto [width, height] = upright_size(header);
    const auto [thumb_w, thumb_h] = thumbnail_size(width, height);
    const VImage image = to_rgb8(upright_thumbnail(bytes.blob, thumb_w, thumb_h));
    VipsBlob* encoded = image.jpegsave_buffer(
        VImage::option()->set("Q", THUMBNAIL_JPEG_QUALITY)->set("strip", true));
    const auto* begin = static_cast<const std::uint8_t*>(VIPS_AREA(encoded)->data);
    Thumbnail thumbnail{width, height, {begin, begin + VIPS_AREA(encoded)->length}};
    vips_area_unref(VIPS_AREA(encoded));
    return thumbnail;
  } catch (const vips::VError& error) {
    return core::Err{image_codec::one_line(error.what(), "the image could not be decoded")};
  }
}

}  // namespace velmora::photo_db
