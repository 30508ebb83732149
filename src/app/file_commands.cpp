#include "app/file_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/debug_info.h"
#include "core/base64.h"
#include "core/fs_error.h"
#include "core/utf8.h"

namespace velmora::lib {
namespace {

core::Result<std::vector<std::uint8_t>> read_whole_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return core::Err{core::errno_text(errno)};
  std::vector<std::uint8_t> bytes;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > 0) {
    bytes.reserve(static_cast<std::size_t>(info.st_size));
  }
  std::uint8_t buffer[1 << 16];
  for (;;) {
    const auto got = ::read(fd, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      ::close(fd);
      return core::Err{core::errno_text(error)};
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  ::close(fd);
  return bytes;
}

runtime::Task<Reply> read_file_as_base64(std::string path) {
  auto bytes = read_whole_file(path);
  if (!bytes) co_return core::Err{"Failed to read file " + path + ": " + bytes.error()};
  co_return nlohmann::ordered_json(core::base64::encode(*bytes));
}

runtime::Task<Reply> get_file_metadata(std::string path) {
  struct stat info {};
  nlohmann::ordered_json reply;
  if (::stat(path.c_str(), &info) != 0) {
    reply["modified_time_ms"] = std::uint64_t{0};
    reply["size_bytes"] = std::uint64_t{0};
    reply["exists"] = false;
    co_return reply;
  }
  reply["modified_time_ms"] = unix_millis(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
  reply["size_bytes"] = static_cast<std::uint64_t>(info.st_size);
  reply["exists"] = true;
  co_return reply;
}

const shell::FileFilter kImages{"Images",
                                {"jpg", "jpeg", "png", "bmp", "gif", "webp", "tif", "tiff"}};
const shell::FileFilter kIccProfiles{"ICC Profile", {"icc", "icm"}};

nlohmann::ordered_json texts(const std::vector<std::string>& paths) {
  auto array = nlohmann::ordered_json::array();
  for (const auto& path : paths) array.push_back(core::utf8_lossy(path));
  return array;
}

runtime::Task<Reply> select_photo_files(shell::App& app) {
  co_return texts(app.pick_files(kImages, true));
}

runtime::Task<Reply> select_icc_file(shell::App& app) {
  const auto picked = app.pick_files(kIccProfiles, false);
  if (picked.empty()) co_return nullptr;
  co_return nlohmann::ordered_json(core::utf8_lossy(picked.front()));
}

runtime::Task<Reply> open_external_url(shell::App& app, std::string url) {
  if (!url.starts_with("http://") && !url.starts_with("https://")) {
    co_return core::Err{std::string("URL must start with http:// or https://")};
  }
  if (auto status = app.open_url(url); !status) {
    co_return core::Err{"Failed to open URL: " + status.error()};
  }
  co_return nullptr;
}

runtime::Task<Reply> get_debug_info(shell::App& app) {
  co_return nlohmann::ordered_json(debug_report(app));
}

}  // namespace

std::uint64_t unix_millis(std::int64_t seconds, std::int64_t nanoseconds) {
  if (seconds < 0) return 0;
  return static_cast<std::uint64_t>(seconds) * 1000 +
         static_cast<std::uint64_t>(nanoseconds) / 1000000;
}

std::vector<Command> file_commands() {
  return {
      async_command("read_file_as_base64", read_file_as_base64, Arg<std::string>{"filePath"}),
      async_command("get_file_metadata", get_file_metadata, Arg<std::string>{"filePath"}),
      async_command("select_photo_files", select_photo_files, AppHandle{}),
      async_command("select_icc_file", select_icc_file, AppHandle{}),
      async_command("open_external_url", open_external_url, AppHandle{}, Arg<std::string>{"url"}),
      async_command("get_debug_info", get_debug_info, AppHandle{}),
  };
}

}  // namespace velmora::lib
