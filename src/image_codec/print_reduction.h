#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/result.h"

namespace velmora::image_codec {

// The most pixels a printed page may hold, and so the most a print may ask of its photo: the
// decoder of the print command takes no page above 512 MiB, which 3-byte pixels reach here.
inline constexpr std::uint64_t PRINT_PIXEL_BUDGET = 178'956'970;
// The largest decoded pixel buffer a photo may need, as for the library.
inline constexpr std::uint64_t PRINT_DECODE_LIMIT_BYTES = 536'870'912;
// The quality of the reduced photo's JPEG, without chroma subsampling.
inline constexpr int REDUCED_JPEG_QUALITY = 95;

// The upright pixels the print needs of its photo at least, on each axis.
struct NeededSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The photo upright, reduced, as a JPEG without metadata: the web view decodes it as it stands.
struct ReducedPhoto {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> jpeg;
};

// The largest factor of 8, 4, 2 and 1 by which a JPEG of w × h pixels shrinks while it decodes
// and still keeps at least the needed pixels on both axes (a shrunk side is rounded down).
int shrink_factor(int width, int height, NeededSize needed);

// The photo decoded shrunk (by the decoder where it can, the rest resampled) to the least size of
// its own shape that holds the needed size, in sRGB and turned by its orientation tag as the web
// view shows it, re-encoded. Nothing (the photo keeps its own road, decoded by the web view) when
// the whole photo is needed, or when the web view decodes it otherwise: every format but JPEG, a
// CMYK JPEG and a grey one with an embedded profile. The error is the codec's text on one line:
// damaged data, over the decoding limit.
core::Result<std::optional<ReducedPhoto>> reduce_for_print(std::span<const std::uint8_t> data,
                                                           NeededSize needed);

}  // namespace velmora::image_codec
