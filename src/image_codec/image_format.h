#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace velmora::image_codec {

// The formats the library decodes, recognised by their leading bytes.
enum class ImageFormat { Jpeg, Png, Gif, WebP, Tiff, Bmp };

// Enough leading bytes to tell every one of them.
inline constexpr std::size_t FORMAT_SIGNATURE_BYTES = 12;

std::optional<ImageFormat> detect_format(std::span<const std::uint8_t> data);

}  // namespace velmora::image_codec
