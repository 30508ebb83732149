/*
 * Turns millimetres and resolutions into device pixels and works out where a picture starts on the
 * sheet. The float results all pass through round_to_int, so odd input ends in a bounded integer.
 */
#include "printing/page_geometry.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/units.h"

namespace velmora::printing {

std::int32_t round_to_int(float value) {
  // NaN compares false with both limits below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  const float rounded = std::round(value);
  // 2^31 is the first float past the range; every smaller float converts exactly.
  if (rounded >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  // Strictly less, because -2^31 itself is a valid result.
  if (rounded < -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(rounded);
}

PixelSize paper_pixels(float width_mm, float height_mm, std::int32_t dpi_x, std::int32_t dpi_y) {
  // For example, 210 mm at 300 dpi is 300 x 8.2677 = 2480.3, so 2480 pixels.
  return {round_to_int(static_cast<float>(dpi_x) * (width_mm / core::MM_PER_INCH)),
          round_to_int(static_cast<float>(dpi_y) * (height_mm / core::MM_PER_INCH))};
}

PixelSize destination_size(PixelSize image, PixelSize paper) {
  const auto within_one = [](std::int32_t a, std::int32_t b) {
    // Widened to 64 bits so that the difference of two extreme sizes cannot overflow.
    return std::llabs(std::int64_t{a} - std::int64_t{b}) <= 1;
  };
  if (within_one(image.width, paper.width) && within_one(image.height, paper.height)) return image;
  return paper;
}

Position centred(PixelSize printable, PixelSize picture) {
  // A printable width of 2400 and a picture of 2480 give 1200 - 1240 = -40.
  return {round_to_int(static_cast<float>(printable.width) * 0.5f -
                       static_cast<float>(picture.width) * 0.5f),
          round_to_int(static_cast<float>(printable.height) * 0.5f -
                       static_cast<float>(picture.height) * 0.5f)};
}

Position placed(PixelSize printable, Position printable_offset, PixelSize picture) {
  if (picture.width <= printable.width && picture.height <= printable.height) {
    return centred(printable, picture);
  }
  // Positions count from the printable corner, so an offset of (50, 60) needs (-50, -60) to reach
  // the sheet's corner.
  return {-printable_offset.left, -printable_offset.top};
}

}  // namespace velmora::printing
