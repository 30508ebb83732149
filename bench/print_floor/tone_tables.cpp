#include "tone_tables.h"

#include <algorithm>
#include <cmath>

namespace print_floor {
namespace {

constexpr double kMidGrey = 128.0 / 255.0;
constexpr double kBendLow = -0.8;
constexpr double kBendHigh = 4.0;

// Nearest level, halves to the even neighbour, saturated: OpenCV's own 8-bit rounding.
std::uint8_t saturate8(double value) {
  return static_cast<std::uint8_t>(std::clamp(std::nearbyint(value), 0.0, 255.0));
}

double brightness_offset(double percent) { return std::clamp(percent * 2.55, -255.0, 255.0); }

}  // namespace

ToneTable gamma_table(double gamma) {
  ToneTable table{};
  for (int i = 0; i < 256; ++i) table[i] = saturate8(255.0 * std::pow(i / 255.0, gamma));
  return table;
}

// The curve 255 x (1 + k) / (1 + k x) of x = v / 255, whose bend k moves mid-grey by the offset.
ToneTable lift_table(double brightness_percent) {
  const double target =
      std::clamp(kMidGrey + brightness_offset(brightness_percent) / 255.0, 0.01, 0.99);
  const double bend =
      std::clamp((target - kMidGrey) / (kMidGrey * (1 - target)), kBendLow, kBendHigh);
  ToneTable table{};
  for (int v = 0; v < 256; ++v) {
    const double x = v / 255.0;
    table[v] = saturate8(255.0 * x * (1 + bend) / (1 + bend * x));
  }
  return table;
}

ToneTable composed(const ToneTable& first, const ToneTable& second) {
  ToneTable table{};
  for (int v = 0; v < 256; ++v) table[v] = second[first[v]];
  return table;
}

}  // namespace print_floor
