/*
 * Formats a random UUID from libuuid; the 37th buffer byte takes the terminating null, which the
 * result omits.
 */
#include "core/uuid.h"

#include <uuid/uuid.h>

namespace velmora::core {

std::string new_uuid_v4() {
  uuid_t bytes;
  uuid_generate_random(bytes);
  char text[37];
  uuid_unparse_lower(bytes, text);
  return std::string(text, 36);
}

}  // namespace velmora::core
