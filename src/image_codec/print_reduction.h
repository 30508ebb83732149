#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "core/result.h"

namespace velmora::image_codec {

// The most pixels a printed page may hold, and so the most a print may ask of its photo: the
// decoder of the print command takes no page above 512 MiB, which 3-byte pixels reach here.
inline constexpr std::uint64_t PRINT_PIXEL_BUDGET = 178'956'970;
// The largest decoded pixel buffer a photo may need, as for the library.
inline constexpr std::uint64_t PRINT_DECODE_LIMIT_BYTES = 536'870'912;
// The print's pixels are 8-bit RGB, row after row.
inline constexpr int PRINT_PIXEL_CHANNELS = 3;

// The upright pixels the print needs of its photo at least, on each axis.
struct NeededSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The photo's pixels upright, in sRGB, as the web view decodes the file; `bytes` holds
// width × height × PRINT_PIXEL_CHANNELS of them.
struct PrintPixels {
  int width = 0;
  int height = 0;
  std::shared_ptr<const std::uint8_t> bytes;
  std::size_t size = 0;
};

// The largest factor of 8, 4, 2 and 1 by which a JPEG of w × h pixels shrinks while it decodes
// and still keeps at least the needed pixels on both axes (a shrunk side is rounded down).
int shrink_factor(int width, int height, NeededSize needed);

// The photo decoded, in sRGB and turned by its orientation tag as the web view shows it: shrunk
// (by the decoder where it can, the rest resampled) to the least size of its own shape that holds
// the needed size, or whole where it is not larger. Nothing (the photo keeps its own road, decoded
// by the web view) when the web view decodes it otherwise: every format but JPEG, a CMYK JPEG and
// a grey one with an embedded profile; nor when its pixels would take more than `most_bytes`.
// The error is the codec's text on one line: damaged data, over the decoding limit.
core::Result<std::optional<PrintPixels>> decode_for_print(std::span<const std::uint8_t> data,
                                                          NeededSize needed,
                                                          std::uint64_t most_bytes);

}  // namespace velmora::image_codec
