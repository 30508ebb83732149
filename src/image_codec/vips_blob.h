#pragma once

#include <vips/vips.h>

#include <cstdint>
#include <span>

namespace velmora::image_codec {

// A photo's bytes as a libvips blob, without a copy: `data` outlives every image made from it.
struct BlobRef {
  explicit BlobRef(std::span<const std::uint8_t> data)
      : blob(vips_blob_new(nullptr, data.data(), data.size())) {}
  BlobRef(const BlobRef&) = delete;
  BlobRef& operator=(const BlobRef&) = delete;
  ~BlobRef() { vips_area_unref(VIPS_AREA(blob)); }
  VipsBlob* blob;
};

}  // namespace velmora::image_codec
