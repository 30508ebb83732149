// The 256-level tables of the print's tone steps, level for level as the front end builds them:
// the lifting gamma curve and the brightness lift that holds black and white.
#pragma once

#include <array>
#include <cstdint>

namespace print_floor {

using ToneTable = std::array<std::uint8_t, 256>;

ToneTable gamma_table(double gamma);

// The lift of the print's brightness adjustment, in percent.
ToneTable lift_table(double brightness_percent);

// `first`, then `second`: one table for both steps.
ToneTable composed(const ToneTable& first, const ToneTable& second);

}  // namespace print_floor
