/*
 * Answers the page's calls that read files, open file pickers, launch a link or fetch the debug
 * report. The table at the end ties each name to a coroutine, which returns a JSON reply or the
 * error text. Base64 reads and metadata lookups run on the pool for blocking work, while a picker
 * suspends its task until the dialog's callback posts the paths back.
 */
#include "app/file_commands.h"

#include <sys/stat.h>

#include <memory>

#include "app/debug_info.h"
#include "app/photo_for_print.h"
#include "app/read_budget.h"
#include "core/base64.h"
#include "core/file_read.h"
#include "core/utf8.h"

namespace velmora::lib {
namespace {

// Counts the raw bytes and their padded base64 text, which exist together while encoding: 5 bytes
// give 5 + 7 / 3 * 4 = 13.
std::uint64_t bytes_held_by_read(std::uint64_t size) { return size + (size + 2) / 3 * 4; }

// The file is measured, read and encoded on the pool for blocking work: a slow disk holds no
// worker.
runtime::Task<Reply> read_file_as_base64(std::string path) {
  auto measure = [path] { return size_before_read(path); };
  const auto size = co_await runtime::run_blocking(std::move(measure));
  // Waited for before any content is loaded, and kept in a named local so that it lasts until the
  // coroutine ends, past the encoding and the making of the reply.
  auto reservation = co_await read_budget().reserve(bytes_held_by_read(size));
  auto work = [path]() -> core::Result<std::string> {
    auto bytes = core::read_regular_file(path);
    if (!bytes) return core::Err{std::move(bytes).error()};
    return core::base64::encode(*bytes);
  };
  auto text = co_await runtime::run_blocking(std::move(work));
  if (!text) co_return core::Err{"Failed to read file " + path + ": " + text.error()};
  co_return nlohmann::ordered_json(std::move(*text));
}

// A path with a NUL names no file: the system would look up a shorter one.
runtime::Task<Reply> get_file_metadata(std::string path) {
  auto work = [path] {
    struct stat info {};
    // The NUL check must come before the lookup, because c_str() would end the path there. A
    // failed lookup is no error: the reply then has zeros and exists set to false.
    const bool found = !core::has_embedded_nul(path) && ::stat(path.c_str(), &info) == 0;
    nlohmann::ordered_json reply;
    reply["modified_time_ms"] = found ? unix_millis(info.st_mtim.tv_sec, info.st_mtim.tv_nsec) : 0;
    reply["size_bytes"] = found ? static_cast<std::uint64_t>(info.st_size) : 0;
    reply["exists"] = found;
    return reply;
  };
  co_return co_await runtime::run_blocking(std::move(work));
}

const shell::FileFilter kImages{"Images",
                                {"jpg", "jpeg", "png", "bmp", "gif", "webp", "tif", "tiff"}};
const shell::FileFilter kIccProfiles{"ICC Profile", {"icc", "icm"}};

nlohmann::ordered_json texts(const std::vector<std::string>& paths) {
  auto array = nlohmann::ordered_json::array();
  for (const auto& path : paths) array.push_back(core::utf8_lossy(path));
  return array;
}

// The task is parked while the dialog is open: it holds no worker, however many dialogs are open.
runtime::Task<std::vector<std::string>> picked_files(shell::App& app, shell::FileFilter filter,
                                                     bool multiple) {
  return asio::async_initiate<const asio::use_awaitable_t<>, void(std::vector<std::string>)>(
      [&app](auto handler, shell::FileFilter chosen_filter, bool many) {
        // The handler can only be moved, so it is shared to let the callback that holds it be
        // copied. It must be called just once, since calling it uses it up.
        auto parked = std::make_shared<decltype(handler)>(std::move(handler));
        app.pick_files(chosen_filter, many, [parked](std::vector<std::string> paths) {
          // The dialog may call back on another thread; posting to the handler's own executor
          // resumes the task where it belongs.
          auto resume_on = asio::get_associated_executor(*parked);
          asio::post(resume_on, [parked, paths = std::move(paths)]() mutable {
            std::move (*parked)(std::move(paths));
          });
        });
      },
      asio::use_awaitable, std::move(filter), multiple);
}

runtime::Task<Reply> select_photo_files(shell::App& app) {
  co_return texts(co_await picked_files(app, kImages, true));
}

runtime::Task<Reply> select_icc_file(shell::App& app) {
  const auto picked = co_await picked_files(app, kIccProfiles, false);
  // No file picked is answered with null, not with a rejection.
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
  // Times before 1970 become 0, as the unsigned result cannot hold them; otherwise 2 s and
  // 345678901 ns give 2000 + 345 = 2345.
  if (seconds < 0) return 0;
  return static_cast<std::uint64_t>(seconds) * 1000 +
         static_cast<std::uint64_t>(nanoseconds) / 1000000;
}

// Values are passed by position, so the kinds in a row must follow the function's parameters in
// order and type. Swapping minWidth and minHeight would still compile, as both are 64-bit
// integers.
std::vector<Command> file_commands() {
  return {
      async_command("read_file_as_base64", read_file_as_base64, Arg<std::string>{"filePath"}),
      async_command("read_photo_for_print", read_photo_for_print, Arg<std::string>{"filePath"},
                    Arg<std::int64_t>{"minWidth"}, Arg<std::int64_t>{"minHeight"}),
      async_command("get_file_metadata", get_file_metadata, Arg<std::string>{"filePath"}),
      async_command("select_photo_files", select_photo_files, AppHandle{}),
      async_command("select_icc_file", select_icc_file, AppHandle{}),
      async_command("open_external_url", open_external_url, AppHandle{}, Arg<std::string>{"url"}),
      async_command("get_debug_info", get_debug_info, AppHandle{}),
  };
}

}  // namespace velmora::lib
