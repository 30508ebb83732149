#pragma once

#include <cstdint>

namespace velmora::printing {

// Rounds half away from zero and saturates to the 32-bit range; NaN becomes 0.
std::int32_t round_to_int(float value);

struct PixelSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const PixelSize&) const = default;
};

struct Position {
  std::int32_t left = 0;
  std::int32_t top = 0;
  bool operator==(const Position&) const = default;
};

// The paper in device pixels: round(dpi x (mm / 25.4)) per axis, in 32-bit float arithmetic.
PixelSize paper_pixels(float width_mm, float height_mm, std::int32_t dpi_x, std::int32_t dpi_y);

// The image's own size when it is within one pixel of the paper on both axes, else the paper's.
PixelSize destination_size(PixelSize image, PixelSize paper);

// Centres the picture on the printable area; negative when the picture is larger.
Position centred(PixelSize printable, PixelSize picture);

// Where the picture goes, relative to the printable area whose top-left corner lies at
// `printable_offset` on the sheet: a picture that fits the printable area is centred on it; any
// larger one (the usual page covers the whole sheet) starts at the sheet's top-left corner, so
// that unequal margins do not move it.
Position placed(PixelSize printable, Position printable_offset, PixelSize picture);

}  // namespace velmora::printing
