/*
 * Builds the report as one string, a line at a time. Each folder is resolved through the app and
 * then looked up on disk, and only the data folder is also probed by a write. The working folder,
 * system and machine type come last.
 */
#include "app/debug_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <filesystem>

#include "app/file_commands.h"
#include "core/utf8.h"

namespace velmora::lib {
namespace {

std::string truth(bool value) { return value ? "true" : "false"; }

// Follows symbolic links, so a link whose target is gone counts as missing, as does a path that
// may not be looked up.
bool has_metadata(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// Creates or overwrites ".test" with "test"; the folder itself is never created.
bool writable(const std::filesystem::path& folder) {
  const auto probe = folder / ".test";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = ::write(fd, "test", 4) == 4;
  // Closing comes first in the expression so that the descriptor is released after a failed write
  // too; an error from either means not writable.
  return ::close(fd) == 0 && written;
}

void line(std::string& report, const std::string& text) {
  report += text;
  report += '\n';
}

void folder_lines(std::string& report, shell::App& app, shell::Folder which, const char* name,
                  bool probe) {
  auto folder = app.folder(which);
  if (!folder) return;
  // A path may hold bytes that are not UTF-8, and the report is later sent as a JSON string.
  line(report, std::string(name) + ": " + core::utf8_lossy(folder->string()));
  line(report, std::string(name) + " exists: " + truth(has_metadata(*folder)));
  if (probe) line(report, std::string(name) + " writable: " + truth(writable(*folder)));
}

std::string machine() {
  utsname names{};
  if (::uname(&names) != 0) return "unknown";
  return names.machine;
}

}  // namespace

std::string debug_report(shell::App& app) {
  std::string report;
  folder_lines(report, app, shell::Folder::Data, "App Data Dir", true);
  folder_lines(report, app, shell::Folder::Config, "App Config Dir", false);
  folder_lines(report, app, shell::Folder::Cache, "App Cache Dir", false);
  folder_lines(report, app, shell::Folder::Log, "App Log Dir", false);
  std::error_code error;
  // With the error code, a working folder that has been deleted costs only its line instead of
  // throwing out of the command.
  const auto cwd = std::filesystem::current_path(error);
  if (!error) line(report, "Current Dir: " + core::utf8_lossy(cwd.string()));
  line(report, "OS: linux");
  line(report, "Arch: " + machine());
  return report;
}

}  // namespace velmora::lib
