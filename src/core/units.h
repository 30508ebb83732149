#pragma once

namespace velmora::core {

// Millimetres per inch. Kept as a 32-bit float: every conversion with it is done in float
// arithmetic so that stored catalogue values and printer sizes come out the same everywhere.
inline constexpr float MM_PER_INCH = 25.4f;

}  // namespace velmora::core
