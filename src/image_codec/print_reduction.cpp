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

// Three bands of 8 bits: a grey photo's one band is shown as grey in each colour.
VImage in_rgb(const VImage& image) {
  if (image.bands() == 1) return VImage::bandjoin({image, image, image});
  return image;
}

core::Result<std::optional<PrintPixels>> in_memory(const VImage& upright,
                                                   std::uint64_t most_bytes) {
  const std::uint64_t size =
      static_cast<std::uint64_t>(upright.width()) * upright.height() * PRINT_PIXEL_CHANNELS;
  if (size > most_bytes) return std::optional<PrintPixels>{};
  std::size_t written = 0;
  void* bytes = upright.write_to_memory(&written);
  std::shared_ptr<const std::uint8_t> owned(
      static_cast<const std::uint8_t*>(bytes),
      [](const std::uint8_t* p) { g_free(const_cast<std::uint8_t*>(p)); });
  if (written != size)
    return core::Err{std::string("the decoder gave pixels other than 8-bit RGB")};
  return std::optional<PrintPixels>{
      PrintPixels{upright.width(), upright.height(), std::move(owned), written}};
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

// The decoder's shrink is chosen to keep the needed size, or the whole photo where that is less.
std::optional<std::string> short_of_needed(const VImage& reduced, const VImage& header,
                                           NeededSize stored) {
  const auto keeps = [](int got, int whole, std::uint32_t need) {
    return static_cast<std::uint32_t>(got) >= std::min(static_cast<std::uint32_t>(whole), need);
  };
  if (keeps(reduced.width(), header.width(), stored.width) &&
      keeps(reduced.height(), header.height(), stored.height))
    return std::nullopt;
  return "decoding shrunk the image to " + std::to_string(reduced.width()) + "x" +
         std::to_string(reduced.height()) + " pixels, below the needed size";
}

}  // namespace

int shrink_factor(int width, int height, NeededSize needed) {
  for (const int factor : {8, 4, 2}) {
    const auto shrunk = [factor](int side) { return static_cast<std::uint32_t>(side / factor); };
    if (shrunk(width) >= needed.width && shrunk(height) >= needed.height) return factor;
  }
  return 1;
}

core::Result<std::optional<PrintPixels>> decode_for_print(std::span<const std::uint8_t> data,
                                                          NeededSize needed,
                                                          std::uint64_t most_bytes) {
  if (detect_format(data) != ImageFormat::Jpeg) return std::optional<PrintPixels>{};
  begin_operation();
  const BlobRef bytes(data);
  try {
    const VImage header = load_jpeg(bytes.blob, 1);
    if (auto over = over_decoding_limit(header)) return core::Err{std::move(*over)};
    if (!decodes_as_the_web_view_does(header)) return std::optional<PrintPixels>{};
    // The needed size is upright; a quarter turn (orientations 5 to 8) swaps the stored sides.
    const bool turned = orientation_of(header) >= 5;
    const NeededSize stored = turned ? NeededSize{needed.height, needed.width} : needed;
    const int shrink = shrink_factor(header.width(), header.height(), stored);
    const VImage reduced = resized_to(load_jpeg(bytes.blob, shrink), stored);
    if (auto short_of = short_of_needed(reduced, header, stored)) return core::Err{*short_of};
    const VImage upright = in_rgb(in_srgb(reduced)).autorot();
    return in_memory(upright, most_bytes);
  } catch (const vips::VError& error) {
    return core::Err{one_line(error.what(), "the image could not be decoded")};
  }
}

}  // namespace velmora::image_codec
