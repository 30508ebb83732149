/*
 * Checks the arithmetic that puts a picture on a sheet: paper size in device pixels, the size the
 * picture gets, and where it starts. Each test sends a table of inputs through one function and
 * expects exact integers, with rounding and extreme values among them. Positions count from the
 * corner of the printable area, so a negative one reaches into the margin.
 */
#include "printing/page_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace velmora::printing {
namespace {

TEST(PageGeometry, PaperInDevicePixels) {
  struct Case {
    float width_mm, height_mm;
    int dpi_x, dpi_y;
    PixelSize expected;
  };
  // Converting an infinite, huge or NaN float to int is undefined in C++, so paper_pixels has to
  // catch these: they end at the limits of int, and NaN becomes 0.
  const float inf = std::numeric_limits<float>::infinity();
  // Pixels are millimetres / 25.4 * dpi, rounded: 210 mm at 600 dpi is 4960.6, so 4961. Each axis
  // uses its own dpi.
  const std::vector<Case> cases = {
      {215.9f, 279.4f, 600, 600, {5100, 6600}},
      {210.0f, 297.0f, 600, 600, {4961, 7016}},
      {101.6f, 152.4f, 300, 300, {1200, 1800}},
      {215.9f, 279.4f, 1200, 600, {10200, 6600}},
      {279.4f, 215.9f, 600, 600, {6600, 5100}},
      {0.0f, 279.4f, 600, 600, {0, 6600}},
      {-215.9f, 279.4f, 600, 600, {-5100, 6600}},
      {inf, -inf, 600, 600, {2147483647, -2147483647 - 1}},
      {std::nanf(""), 1e30f, 600, 600, {0, 2147483647}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paper_pixels(c.width_mm, c.height_mm, c.dpi_x, c.dpi_y), c.expected)
        << c.width_mm << "x" << c.height_mm << " at " << c.dpi_x << "x" << c.dpi_y;
  }
}

TEST(PageGeometry, OnePixelToleranceKeepsTheImagesOwnSize) {
  struct Case {
    PixelSize image, expected;
  };
  const PixelSize paper{5100, 6600};
  // Both sides must be within one pixel for the image to keep its size: 5101 × 6599 stays, while
  // 5102 × 6600 is two too wide and takes the paper's size.
  const std::vector<Case> cases = {
      {{5100, 6600}, {5100, 6600}}, {{5101, 6601}, {5101, 6601}}, {{5099, 6599}, {5099, 6599}},
      {{5101, 6599}, {5101, 6599}}, {{5102, 6600}, {5100, 6600}}, {{5100, 6598}, {5100, 6600}},
      {{2550, 3300}, {5100, 6600}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(destination_size(c.image, paper), c.expected)
        << c.image.width << "x" << c.image.height;
  }
  EXPECT_EQ(destination_size({1, 1}, {0, 0}), (PixelSize{1, 1}));
  // The width difference here, 2147483653, does not fit an int. The paper's size comes back as it
  // is, even when negative.
  EXPECT_EQ(destination_size({5, 5}, {-2147483647 - 1, 0}), (PixelSize{-2147483647 - 1, 0}));
}

TEST(PageGeometry, CentresOnThePrintableAreaRoundingHalfAwayFromZero) {
  struct Case {
    PixelSize printable, picture;
    Position expected;
  };
  // Half the difference between the sizes: 4961 - 5100 is -139, so -69.5, which becomes -70 where
  // integer division would give -69.
  const std::vector<Case> cases = {
      {{4800, 6360}, {5100, 6600}, {-150, -120}},
      {{4961, 7016}, {5100, 7016}, {-70, 0}},     // round(-69.5)
      {{4950, 6349}, {5100, 6600}, {-75, -126}},  // round(-125.5)
      {{5100, 6600}, {5100, 6600}, {0, 0}},
      {{4800, 6360}, {2400, 3000}, {1200, 1680}},
      {{4801, 6361}, {0, 0}, {2401, 3181}},  // round(2400.5)
  };
  for (const auto& c : cases) {
    EXPECT_EQ(centred(c.printable, c.picture), c.expected)
        << c.picture.width << " on " << c.printable.width;
  }
}

TEST(PageGeometry, SheetSizedPagesStartAtTheSheetsCornerAndSmallerOnesAreCentred) {
  struct Case {
    PixelSize printable;
    Position offset;
    PixelSize picture;
    Position expected;
  };
  // Letter at 600 dpi with margins of 150 pixels left and right, 24 top and 276 bottom.
  const PixelSize letter{4800, 6300};
  const Position margins{150, 24};
  // A picture larger than the printable area in one direction is enough to start at the sheet's
  // corner, which is minus the margins. Centring 5100 × 6600 would give -150 vertically and not
  // -24, because the top and bottom margins differ.
  const std::vector<Case> cases = {
      {letter, margins, {5100, 6600}, {-150, -24}},
      {letter, margins, {5101, 6599}, {-150, -24}},  // within a pixel of the sheet
      {letter, margins, {4800, 6300}, {0, 0}},       // exactly the printable area
      {letter, margins, {2400, 3000}, {1200, 1650}},
      {letter, margins, {4000, 6400}, {-150, -24}},  // taller than the printable area
      {{1200, 1800}, {0, 0}, {1200, 1800}, {0, 0}},  // borderless
  };
  for (const auto& c : cases) {
    EXPECT_EQ(placed(c.printable, c.offset, c.picture), c.expected)
        << c.picture.width << "x" << c.picture.height;
  }
}

}  // namespace
}  // namespace velmora::printing
