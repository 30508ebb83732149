#pragma once

#include <lcms2.h>

#include <cstdint>
#include <span>
#include <string>

namespace velmora::color_management {

// Runs an 8-bit RGB to 8-bit RGB transform over `width` x `height` packed pixels, splitting the
// rows into bands on up to `threads` threads. More than one thread needs a transform made with
// cmsFLAGS_NOCACHE, whose output is then the same as one call over all pixels.
void transform_pixels(cmsHTRANSFORM transform, std::span<const std::uint8_t> in,
                      std::span<std::uint8_t> out, std::uint32_t width, std::uint32_t height,
                      unsigned threads);

// How many threads a conversion of that many rows uses on this machine.
unsigned conversion_threads(std::uint32_t height);

// Little CMS reports its failures through one process-wide handler; this installs it once and gives
// the calling thread's last message (empty when there was none), clearing it.
std::string take_lcms_message();
void clear_lcms_message();

}  // namespace velmora::color_management
