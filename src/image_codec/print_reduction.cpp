#include "image_codec/print_reduction.h"

#include <algorithm>
#include <string>
#include <vips/vips8>

#include "image_codec/image_format.h"
#include "image_codec/vips_blob.h"
#include "image_codec/vips_session.h"

namespace velmora::image_codec {
namespace {

using vips::VImage;

// What remains after the decoder's shrink is resampled with this kernel: of Lanczos 3, Mitchell
// and linear, its pages came closest to those of the whole photo fitted by area averaging (a
// mean of 2.1 to 3.5 levels on a picture of sharp-edged blocks, against up to 8 for the others
// once the print's finishing steps had sharpened it).
constexpr VipsKernel REDUCTION_KERNEL = VIPS_KERNEL_LANCZOS3;

VImage load_jpeg(VipsBlob* blob, int shrink) {
  return VImage::jpegload_buffer(
      blob, VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("shrink", shrink));
}

int orientation_of(const VImage& image) {
  if (image.get_typeof(VIPS_META_ORIENTATION) == 0) return 1;
  const int orientation = image.get_int(VIPS_META_ORIENTATION);
  return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

std::optional<std::string> over_decoding_limit(const VImage& header) {
  const std::uint64_t bytes =
      static_cast<std::uint64_t>(header.width()) * header.height() * header.bands();
  if (bytes <= PRINT_DECODE_LIMIT_BYTES) return std::nullopt;
  return "the image of " + std::to_string(header.width()) + "x" + std::to_string(header.height()) +
         " pixels needs " + std::to_string(bytes) + " bytes decoded, more than the limit of " +
         std::to_string(PRINT_DECODE_LIMIT_BYTES);
}

bool has_profile(const VImage& image) { return image.get_typeof(VIPS_META_ICC_NAME) != 0; }

// Measured in the web view: it converts an RGB photo's embedded profile to sRGB as libvips does
// (an Adobe RGB 201,60,40 became 233,57,34 in both), but turns CMYK into colours of its own
// (30,180,60,20 became 207,69,179, libvips gives 199,96,128, through the profile 202,108,136).
// What a grey photo's profile does there was not measured.
bool decodes_as_the_web_view_does(const VImage& header) {
  if (header.bands() == 3) return header.interpretation() != VIPS_INTERPRETATION_CMYK;
  return header.bands() == 1 && !has_profile(header);
}

VImage in_srgb(const VImage& image) {
  if (!has_profile(image)) return image;
  return image.icc_transform("srgb", VImage::option()->set("embedded", true));
}

std::vector<std::uint8_t> encoded(const VImage& image) {
  VipsBlob* blob = image.jpegsave_buffer(VImage::option()
                                             ->set("Q", REDUCED_JPEG_QUALITY)
                                             ->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_OFF)
                                             ->set("strip", true));
  const auto* begin = static_cast<const std::uint8_t*>(VIPS_AREA(blob)->data);
  std::vector<std::uint8_t> bytes(begin, begin + VIPS_AREA(blob)->length);
  vips_area_unref(VIPS_AREA(blob));
  return bytes;
}

// The least uniform scale of a w × h image that keeps the needed size on both axes, with a
// quarter pixel over for rounding.
double scale_to(int width, int height, NeededSize needed) {
  return std::max((needed.width + 0.25) / width, (needed.height + 0.25) / height);
}

VImage resized_to(const VImage& image, NeededSize needed) {
  const double scale = scale_to(image.width(), image.height(), needed);
  if (scale >= 1) return image;
  return image.resize(scale, VImage::option()->set("kernel", REDUCTION_KERNEL));
}

}  // namespace

int shrink_factor(int width, int height, NeededSize needed) {
  for (const int factor : {8, 4, 2}) {
    const auto shrunk = [factor](int side) { return static_cast<std::uint32_t>(side / factor); };
    if (shrunk(width) >= needed.width && shrunk(height) >= needed.height) return factor;
  }
  return 1;
}

core::Result<std::optional<ReducedPhoto>> reduce_for_print(std::span<const std::uint8_t> data,
                                                           NeededSize needed) {
  if (detect_format(data) != ImageFormat::Jpeg) return std::optional<ReducedPhoto>{};
  begin_operation();
  const BlobRef bytes(data);
  try {
    const VImage header = load_jpeg(bytes.blob, 1);
    if (auto over = over_decoding_limit(header)) return core::Err{std::move(*over)};
    if (!decodes_as_the_web_view_does(header)) return std::optional<ReducedPhoto>{};
    // The needed size is upright; a quarter turn (orientations 5 to 8) swaps the stored sides.
    const bool turned = orientation_of(header) >= 5;
    const NeededSize stored = turned ? NeededSize{needed.height, needed.width} : needed;
    if (scale_to(header.width(), header.height(), stored) >= 1)
      return std::optional<ReducedPhoto>{};
    const int shrink = shrink_factor(header.width(), header.height(), stored);
    const VImage upright = in_srgb(resized_to(load_jpeg(bytes.blob, shrink), stored)).autorot();
    if (static_cast<std::uint32_t>(upright.width()) < needed.width ||
        static_cast<std::uint32_t>(upright.height()) < needed.height) {
      return core::Err{"decoding shrunk the image to " + std::to_string(upright.width()) + "x" +
                       std::to_string(upright.height()) + " pixels, below the needed size"};
    }
    return std::optional<ReducedPhoto>{
        ReducedPhoto{upright.width(), upright.height(), encoded(upright)}};
  } catch (const vips::VError& error) {
    return core::Err{one_line(error.what(), "the image could not be decoded")};
  }
}

}  // namespace velmora::image_codec
