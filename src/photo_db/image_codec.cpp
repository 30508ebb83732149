#include "photo_db/image_codec.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <vips/vips8>

#include "core/fatal.h"

namespace velmora::photo_db {
namespace {

using vips::VImage;

// libvips is started once per process. Its operation cache is off: a cached load would keep a
// pointer into a photo's bytes after they are gone, and memory stays bounded by the pipelines
// that run.
void start_vips() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (VIPS_INIT("velmora") != 0)
      core::fatal(std::string("cannot start libvips: ") + vips::VError().what());
    vips_cache_set_max(0);
  });
}

bool starts_with(std::span<const std::uint8_t> data, std::string_view magic, std::size_t at = 0) {
  return data.size() >= at + magic.size() &&
         std::memcmp(data.data() + at, magic.data(), magic.size()) == 0;
}

// The photo's bytes as a libvips blob, without a copy: `data` outlives every image made from it.
struct BlobRef {
  explicit BlobRef(std::span<const std::uint8_t> data)
      : blob(vips_blob_new(nullptr, data.data(), data.size())) {}
  BlobRef(const BlobRef&) = delete;
  BlobRef& operator=(const BlobRef&) = delete;
  ~BlobRef() { vips_area_unref(VIPS_AREA(blob)); }
  VipsBlob* blob;
};

VImage load(ImageFormat format, VipsBlob* blob) {
  // Pixels are decoded as the pipeline pulls them, top to bottom; damaged data fails the load.
  auto options = [] {
    return VImage::option()
        ->set("access", VIPS_ACCESS_SEQUENTIAL)
        ->set("fail_on", VIPS_FAIL_ON_ERROR);
  };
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

// Catmull-Rom over the whole reduction (no box pre-shrink) or enlargement, to exactly w × h.
VImage resample(const VImage& image, int width, int height) {
  if (image.width() == width && image.height() == height) return image;
  VImage resized = image.resize(static_cast<double>(width) / image.width(),
                                VImage::option()
                                    ->set("vscale", static_cast<double>(height) / image.height())
                                    ->set("kernel", VIPS_KERNEL_CUBIC)
                                    ->set("gap", 0.0));
  if (resized.width() != width || resized.height() != height) {
    throw vips::VError("resampling gave " + std::to_string(resized.width()) + "x" +
                       std::to_string(resized.height()) + " pixels instead of " +
                       std::to_string(width) + "x" + std::to_string(height));
  }
  return resized;
}

// 8-bit RGB: alpha dropped as stored (not composited), deeper samples reduced, grey spread to
// three channels, CMYK converted.
VImage to_rgb8(VImage image) {
  if (image.interpretation() == VIPS_INTERPRETATION_CMYK) {
    return image.colourspace(VIPS_INTERPRETATION_sRGB)
        .extract_band(0, VImage::option()->set("n", 3));
  }
  if (image.has_alpha())
    image = image.extract_band(0, VImage::option()->set("n", image.bands() - 1));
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
  if (image.bands() < 3)
    image = VImage::bandjoin(std::vector<VImage>{image[0], image[0], image[0]});
  if (image.bands() > 3) image = image.extract_band(0, VImage::option()->set("n", 3));
  return image.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

VImage upright(const VImage& image, int orientation) {
  VImage tagged = image.copy();
  tagged.set("orientation", orientation);
  return tagged.autorot();
}

std::string codec_text(const vips::VError& error) {
  std::string text = error.what();
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

std::optional<ImageFormat> detect_format(std::span<const std::uint8_t> data) {
  if (starts_with(data, "\xFF\xD8\xFF")) return ImageFormat::Jpeg;
  if (starts_with(data, "\x89PNG\r\n\x1A\n")) return ImageFormat::Png;
  if (starts_with(data, "GIF87a") || starts_with(data, "GIF89a")) return ImageFormat::Gif;
  if (starts_with(data, "RIFF") && starts_with(data, "WEBP", 8)) return ImageFormat::WebP;
  if (starts_with(data, std::string_view("II*\0", 4)) ||
      starts_with(data, std::string_view("MM\0*", 4))) {
    return ImageFormat::Tiff;
  }
  if (starts_with(data, "BM")) return ImageFormat::Bmp;
  return std::nullopt;
}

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
  start_vips();
  const BlobRef bytes(data);
  try {
    VImage image = load(*format, bytes.blob);
    if (auto over = over_decoding_limit(image)) return core::Err{std::move(*over)};
    const int orientation = orientation_of(image);
    const bool turned = orientation >= 5;  // a quarter turn: the upright photo swaps its sides
    const int width = turned ? image.height() : image.width();
    const int height = turned ? image.width() : image.height();
    const auto [thumb_w, thumb_h] = thumbnail_size(width, height);
    image = to_rgb8(resample(image, turned ? thumb_h : thumb_w, turned ? thumb_w : thumb_h));
    if (orientation != 1) image = upright(image, orientation);
    VipsBlob* encoded = image.jpegsave_buffer(
        VImage::option()->set("Q", THUMBNAIL_JPEG_QUALITY)->set("strip", true));
    const auto* begin = static_cast<const std::uint8_t*>(VIPS_AREA(encoded)->data);
    Thumbnail thumbnail{width, height, {begin, begin + VIPS_AREA(encoded)->length}};
    vips_area_unref(VIPS_AREA(encoded));
    return thumbnail;
  } catch (const vips::VError& error) {
    return core::Err{codec_text(error)};
  }
}

}  // namespace velmora::photo_db
