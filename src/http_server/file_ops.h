#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace velmora::http_server {

// A failed file operation: the display text and what the "Error details" line names.
struct FileError {
  std::string text;
  std::string kind;
  int os_error = 0;  // 0 when the failure carries no system error number
};

// These block: they run on the pool for blocking work.
core::Result<void, FileError> create_folder(const std::filesystem::path& folder);
// Creates and removes a file of its own in the folder: it can be written in.
core::Result<void, FileError> check_writable(const std::filesystem::path& folder);
// Creates or replaces the file with exactly `content`; on failure whatever was written is removed.
core::Result<void, FileError> write_whole_file(const std::filesystem::path& path,
                                               std::string_view content);

}  // namespace velmora::http_server
