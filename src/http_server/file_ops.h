#pragma once

#include <asio/post.hpp>
#include <filesystem>
#include <future>
#include <string>
#include <string_view>

#include "core/result.h"
#include "runtime/runtime.h"

namespace velmora::http_server {

// A failed file operation: the display text and what the "Error details" line names.
struct FileError {
  std::string text;
  std::string kind;
  int os_error = 0;  // 0 when the failure carries no system error number
};

// These block: they run on the pool for blocking work.
core::Result<void, FileError> create_folder(const std::filesystem::path& folder);
// Creates or replaces the file with exactly `content`; on failure whatever was written is removed.
core::Result<void, FileError> write_whole_file(const std::filesystem::path& path,
                                               std::string_view content);

// Runs `work` on the pool for blocking work and waits for it on the calling thread, which is one
// of the HTTP server's own threads.
template <class F>
auto on_blocking_pool(F work) -> decltype(work()) {
  std::packaged_task<decltype(work())()> task(std::move(work));
  auto result = task.get_future();
  asio::post(runtime::blocking_pool(), std::move(task));
  return result.get();
}

}  // namespace velmora::http_server
