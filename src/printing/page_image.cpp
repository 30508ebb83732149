/*
 * Decodes photo bytes into pixel buffers with libvips and encodes RGB pixels as JPEG. Each
 * decoding entry point starts with open_page, which reads the header, accepts only listed loaders
 * and applies the size limit. Where pixels are wanted, pixels_of then normalises the image and
 * runs the decode into memory the result owns. libvips works lazily on the caller's bytes without
 * copying them, so they must stay alive until the function returns.
 */
#include "printing/page_image.h"

#include <vips/vips.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "image_codec/vips_session.h"

namespace velmora::printing {
namespace {

using color_management::PixelImage;
using color_management::Sample;

// libvips images are GObjects: each owner holds one reference and gives it back here.
struct Unref {
  void operator()(void* object) const { g_object_unref(object); }
};
using Image = std::unique_ptr<VipsImage, Unref>;

// The codec's own description of its last failure, on one line.
std::string vips_failure() { return image_codec::failure_text("the image could not be decoded"); }

// Loaders for the photo formats; others that the library knows (documents, scientific formats)
// are treated as unknown content.
bool accepted_loader(std::string_view loader, std::span<const std::uint8_t> bytes) {
  static constexpr std::string_view kLoaders[] = {
      "VipsForeignLoadJpegBuffer", "VipsForeignLoadPngBuffer",  "VipsForeignLoadNsgifBuffer",
      "VipsForeignLoadWebpBuffer", "VipsForeignLoadTiffBuffer", "VipsForeignLoadHeifBuffer"};
  for (auto known : kLoaders) {
    if (loader == known) return true;
  }
  // BMP is read through the general-purpose loader, only for content that starts as a BMP does.
  return loader == "VipsForeignLoadMagickBuffer" && bytes.size() > 2 && bytes[0] == 'B' &&
         bytes[1] == 'M';
}

// Anything but unsigned 8-bit and 16-bit maps to F32, which is how normalise learns that signed,
// 32-bit integer and double samples must be cast.
Sample sample_of(VipsBandFormat format) {
  switch (format) {
    case VIPS_FORMAT_UCHAR:
      return Sample::U8;
    case VIPS_FORMAT_USHORT:
      return Sample::U16;
    default:
      return Sample::F32;
  }
}

VipsBandFormat format_of(Sample sample) {
  switch (sample) {
    case Sample::U8:
      return VIPS_FORMAT_UCHAR;
    case Sample::U16:
      return VIPS_FORMAT_USHORT;
    case Sample::F32:
      return VIPS_FORMAT_FLOAT;
  }
  // Reached only by a value outside the enumeration.
  return VIPS_FORMAT_UCHAR;
}

// Brings the decoded image to grey or RGB, with or without alpha, in one of three sample types.
core::Result<Image> normalise(Image image) {
  // Each step below writes a new image to `out`, and reset makes `image` its owner. Dropping the
  // old reference is fine, since a libvips result keeps its own reference to its input.
  VipsImage* out = nullptr;
  // Must come before the band count: a CMYK image has four bands and would otherwise pass as RGB
  // with alpha.
  if (vips_image_get_interpretation(image.get()) == VIPS_INTERPRETATION_CMYK) {
    if (vips_colourspace(image.get(), &out, VIPS_INTERPRETATION_sRGB, nullptr) != 0) {
      return core::Err{vips_failure()};
    }
    image.reset(out);
  }
  // Keeps the first four bands, so a five-band image loses its last one.
  if (vips_image_get_bands(image.get()) > 4) {
    if (vips_extract_band(image.get(), &out, 0, "n", 4, nullptr) != 0) {
      return core::Err{vips_failure()};
    }
    image.reset(out);
  }
  // Going through Sample and back gives the nearest format a PixelImage can hold: USHORT stays
  // USHORT and needs no cast, DOUBLE becomes FLOAT.
  const VipsBandFormat want = format_of(sample_of(vips_image_get_format(image.get())));
  if (vips_image_get_format(image.get()) != want) {
    if (vips_cast(image.get(), &out, want, nullptr) != 0) return core::Err{vips_failure()};
    image.reset(out);
  }
  return image;
}

// The image opened on its header, checked against the decode limit.
struct Opened {
  Image image;
  bool is_jpeg = false;
};

core::Result<Opened> open_page(std::span<const std::uint8_t> bytes) {
  image_codec::begin_operation();
  const char* loader = vips_foreign_find_load_buffer(bytes.data(), bytes.size());
  if (loader == nullptr || !accepted_loader(loader, bytes)) {
    // The fixed text below is the whole answer here, so what libvips logged is dropped before it
    // can turn up in the description of a later failure.
    vips_error_clear();
    return core::Err{std::string("The image format could not be determined")};
  }
  const bool jpeg = std::string_view(loader) == "VipsForeignLoadJpegBuffer";
  // Only the header is read now. Sequential access streams the rows from top to bottom on demand,
  // so the pixels can be pulled through once and not revisited.
  Image header(vips_image_new_from_buffer(bytes.data(), bytes.size(), "", "access",
                                          VIPS_ACCESS_SEQUENTIAL, nullptr));
  if (!header) return core::Err{vips_failure()};
  // Each factor is widened before multiplying, so the product is not computed in int. A 12000 x
  // 10000 RGB image needs 360,000,000 bytes at 8 bits and passes; at 16 bits it needs 720,000,000
  // and is refused.
  const std::size_t needed = std::size_t(header->Xsize) * std::size_t(header->Ysize) *
                             std::size_t(VIPS_IMAGE_SIZEOF_PEL(header.get()));
  if (needed > kDecodeLimitBytes) return core::Err{std::string("Memory limit exceeded")};
  // Only grey and RGB JPEGs can stand in for their decoded pixels (not CMYK ones).
  const bool embeddable = jpeg && header->BandFmt == VIPS_FORMAT_UCHAR &&
                          (header->Bands == 1 || header->Bands == 3) &&
                          vips_image_get_interpretation(header.get()) != VIPS_INTERPRETATION_CMYK;
  return Opened{std::move(header), embeddable};
}

// Decodes the whole of `image` into a buffer of its own.
core::Result<PixelImage> pixels_of(Image image) {
  auto normalised = normalise(std::move(image));
  if (!normalised) return core::Err{std::move(normalised).error()};
  // Borrowed: `normalised` keeps the image alive until the write below is done.
  VipsImage* in = normalised->get();
  PixelImage out;
  out.width = static_cast<std::uint32_t>(vips_image_get_width(in));
  out.height = static_cast<std::uint32_t>(vips_image_get_height(in));
  out.channels = vips_image_get_bands(in);
  out.sample = sample_of(vips_image_get_format(in));
  // libvips packs its rows without padding, so this is exactly width x height x bytes per pixel.
  out.pixels.resize(VIPS_IMAGE_SIZEOF_IMAGE(in));
  // Decoded straight into the page's own buffer: a second page-sized copy costs as much again.
  Image target(vips_image_new_from_memory(out.pixels.data(), out.pixels.size(),
                                          vips_image_get_width(in), vips_image_get_height(in),
                                          out.channels, vips_image_get_format(in)));
  // The write is what runs the decoder, so damaged pixel data shows up as an error here and not in
  // open_page. `target` only borrows the buffer, which must not be resized while it exists.
  if (!target || vips_image_write(in, target.get()) != 0) return core::Err{vips_failure()};
  return out;
}

}  // namespace

core::Result<DecodedPage> decode_page(std::span<const std::uint8_t> bytes) {
  auto opened = open_page(bytes);
  if (!opened) return core::Err{std::move(opened).error()};
  auto image = pixels_of(std::move(opened->image));
  if (!image) return core::Err{std::move(image).error()};
  // Only the image was moved out of `opened`; the flag beside it is still valid.
  return DecodedPage{std::move(*image), opened->is_jpeg};
}

core::Result<LoadedPage> load_page(std::span<const std::uint8_t> bytes, bool decode_jpeg) {
  auto opened = open_page(bytes);
  if (!opened) return core::Err{std::move(opened).error()};
  LoadedPage page;
  page.is_jpeg = opened->is_jpeg;
  // The page's image stays empty on this path, so a caller has to check it before use.
  if (opened->is_jpeg && !decode_jpeg) {
    const VipsImage* header = opened->image.get();
    page.width = static_cast<std::uint32_t>(header->Xsize);
    page.height = static_cast<std::uint32_t>(header->Ysize);
    // The layout needs no pixels: is_jpeg already guarantees 8-bit grey or RGB, so an empty image
    // with the header's band count is enough to name it.
    page.layout = color_management::layout_name(PixelImage{0, 0, header->Bands, Sample::U8, {}});
    return page;
  }
  auto image = pixels_of(std::move(opened->image));
  if (!image) return core::Err{std::move(image).error()};
  page.width = image->width;
  page.height = image->height;
  page.layout = color_management::layout_name(*image);
  // Moved last, because the size and the layout are read from it first.
  page.image = std::move(*image);
  return page;
}

core::Result<PixelImage> decode_first_pixels(std::span<const std::uint8_t> bytes,
                                             std::uint32_t count) {
  auto opened = open_page(bytes);
  if (!opened) return core::Err{std::move(opened).error()};
  VipsImage* row = nullptr;
  // A count of 16 on an image 10 pixels wide gives 10; a crop reaching past the edge would fail.
  const int width = std::min(static_cast<int>(count), opened->image->Xsize);
  // The crop is lazy too: pixels_of pulls just this one row through the decoder. The wrapper made
  // from `row` below takes over its reference.
  if (vips_crop(opened->image.get(), &row, 0, 0, width, 1, nullptr) != 0) {
    return core::Err{vips_failure()};
  }
  return pixels_of(Image(row));
}

core::Result<std::vector<std::uint8_t>> encode_jpeg(std::span<const std::uint8_t> rgb,
                                                    std::uint32_t width, std::uint32_t height,
                                                    int quality) {
  image_codec::begin_operation();
  // Wraps `rgb` without copying, so it must hold width x height x 3 bytes and outlive the encoding
  // below.
  Image image(vips_image_new_from_memory(rgb.data(), rgb.size(), static_cast<int>(width),
                                         static_cast<int>(height), 3, VIPS_FORMAT_UCHAR));
  if (!image) return core::Err{vips_failure()};
  void* buffer = nullptr;
  std::size_t size = 0;
  // The options are name and value pairs ended by the null pointer, which must stay last.
  if (vips_jpegsave_buffer(image.get(), &buffer, &size, "Q", quality, "subsample_mode",
                           VIPS_FOREIGN_SUBSAMPLE_OFF, nullptr) != 0) {
    return core::Err{vips_failure()};
  }
  // The encoder's buffer belongs to GLib's allocator, so the bytes are copied into a vector and
  // the buffer goes back through g_free.
  std::vector<std::uint8_t> jpeg(static_cast<std::uint8_t*>(buffer),
                                 static_cast<std::uint8_t*>(buffer) + size);
  g_free(buffer);
  return jpeg;
}

}  // namespace velmora::printing
