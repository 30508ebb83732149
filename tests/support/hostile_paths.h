#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::testing {

// A path a page may name that must be refused before anything is read from it, and the cause the
// refusal gives.
struct HostilePath {
  std::string what;
  std::string path;
  std::string cause;
};

// Made under `root`: a named pipe with no writer, a folder, a sparse file one byte over the read
// limit, /dev/zero, and a real file's path followed by a NUL and more text.
std::vector<HostilePath> hostile_paths(const std::filesystem::path& root);

}  // namespace velmora::testing
