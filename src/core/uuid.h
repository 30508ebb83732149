#pragma once

#include <string>

namespace velmora::core {

// A new version-4 UUID from the system's random source, as 36 lower-case hyphenated characters.
std::string new_uuid_v4();

}  // namespace velmora::core
