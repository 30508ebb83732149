#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace velmora::image_codec {

// The formats the library decodes, recognised by their leading bytes.
enum class ImageFormat { Jpeg, Png, Gif, WebP, Tiff, Bmp };

// Enough leading bytes to tell every one of them.
inline constexpr std::size_t FORMAT_SIGNATURE_BYTES = 12;

std::optional<ImageFormat> detect_format(std::span<const std::uint8_t> data);

// The format's media type, as the web view is told it ("image/tiff").
std::string_view media_type(ImageFormat format);

}  // namespace velmora::image_codec
