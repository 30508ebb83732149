#pragma once

#include <string>

namespace velmora::image_codec {

// Every operation on images calls this first. It starts libvips once per process, with its
// operation cache off: a cached load would keep a pointer into a photo's bytes after they are
// gone. It then empties libvips' error buffer, which otherwise gathers the texts of every earlier
// failure of the process, so that a failure of this operation reports its own cause only.
void begin_operation();

// A codec text on one line: line breaks become spaces, trailing space is removed; `fallback`
// when nothing is left.
std::string one_line(std::string text, const std::string& fallback);

// The error buffer's text on one line, and the buffer emptied.
std::string failure_text(const std::string& fallback);

}  // namespace velmora::image_codec
