/*
 * Prepares libvips for an operation and turns its error buffer into one-line messages.
 */
#include "image_codec/vips_session.h"

#include <vips/vips.h>

#include <mutex>
#include <utility>

#include "core/fatal.h"

namespace velmora::image_codec {

void begin_operation() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (VIPS_INIT("velmora") != 0) core::fatal("cannot start libvips: " + failure_text(""));
    vips_cache_set_max(0);
  });
  vips_error_clear();
}

std::string one_line(std::string text, const std::string& fallback) {
  // Line breaks become spaces before the trimming, so a final one goes too.
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text.empty() ? fallback : text;
}

std::string failure_text(const std::string& fallback) {
  // Copied before the clearing, which would wipe the text.
  std::string text = vips_error_buffer();
  vips_error_clear();
  return one_line(std::move(text), fallback);
}

}  // namespace velmora::image_codec
