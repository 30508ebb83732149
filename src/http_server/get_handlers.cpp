/*
 * Builds the answers to the GET routes for the upload page, the list of uploaded files and the
 * icon. The first two are made at once from memory; the icon is read from disk, so that work goes
 * to the blocking pool and the coroutine waits for it.
 */
#include "http_server/get_handlers.h"

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "core/json_write.h"
#include "http_server/upload_page.h"

namespace velmora::http_server {
namespace {

// Relative to the working directory: the development tree's icon first.
constexpr std::array<const char*, 3> ICON_PATHS = {"src/icons/icon.png", "icons/icon.png",
                                                   "icon.png"};

// The whole file, or nothing when it cannot be opened or read (a folder cannot be read).
std::optional<std::string> read_whole(const char* path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
  if (!file) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, got);
  // fread returns 0 both at the end and on an error, and ferror tells the two apart.
  if (std::ferror(file.get())) return std::nullopt;
  return bytes;
}

}  // namespace

Response upload_page_response() {
  return Response::text(200, std::string(UPLOAD_PAGE_HTML), "text/html; charset=utf-8");
}

Response uploaded_files_response(const AppState& state) {
  auto files = core::json_write::write(state.uploaded_files->copy());
  // Only this JSON loses the path; the registry's own entries keep it.
  for (auto& file : files) file.erase("file_path");
  return Response::text(200, files.dump(), "application/json");
}

runtime::Task<Response> icon_response() {
  auto first_readable = [] {
    for (const char* path : ICON_PATHS) {
      // An empty file still counts as readable: the optional holds an empty string and the later
      // paths are not tried.
      if (auto bytes = read_whole(path)) return bytes;
    }
    return std::optional<std::string>();
  };
  auto icon = co_await runtime::run_blocking(std::move(first_readable));
  if (!icon) co_return Response::empty(404);
  co_return Response::text(200, std::move(*icon), "image/png");
}

}  // namespace velmora::http_server
