/*
 * Provides the byte budget that whole-file reads share and the file size to reserve from it.
 */
#include "app/read_budget.h"

#include <sys/stat.h>

#include "core/file_read.h"
#include "shell/kept_bytes.h"

namespace velmora::lib {

runtime::AsyncBudget& read_budget() {
  // Never deleted, so it outlives static destruction at exit.
  static auto* budget = new runtime::AsyncBudget(
      READ_BUDGET_BYTES, [](std::uint64_t most) { shell::kept_bytes().let_go_beyond(most); });
  return *budget;
}

std::uint64_t size_before_read(const std::string& path) {
  struct stat info {};
  // An embedded NUL would cut the path short and measure another file.
  if (core::has_embedded_nul(path) || ::stat(path.c_str(), &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace velmora::lib
