/*
 * Lower-cases a copy bytewise, whatever the locale.
 */
#include "photo_db/text.h"

namespace velmora::photo_db {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Bytes of multi-byte UTF-8 characters never fall in this range.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace velmora::photo_db
