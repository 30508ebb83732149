#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace velmora::core {

// The most a whole-file read takes into memory: 512 MiB.
inline constexpr std::uint64_t MAX_FILE_READ_BYTES = std::uint64_t{512} << 20;

// A path the system would cut short at its first NUL, naming another file than the one given.
bool has_embedded_nul(std::string_view path);

// The whole content of the regular file at `path`, or the cause of the refusal as a display text.
// Named pipes, devices and folders are refused without being read, a file is opened without
// blocking, and one of more than `limit` bytes is refused before its content is read, so that no
// path can stall the reading thread or exhaust memory.
Result<std::vector<std::uint8_t>> read_regular_file(const std::string& path,
                                                    std::uint64_t limit = MAX_FILE_READ_BYTES);

}  // namespace velmora::core
