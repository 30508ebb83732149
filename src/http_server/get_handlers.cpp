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
  if (std::ferror(file.get())) return std::nullopt;
  return bytes;
}

}  // namespace

void upload_page_handler(const httplib::Request&, httplib::Response& response) {
  response.status = 200;
  response.set_content(std::string(UPLOAD_PAGE_HTML), "text/html; charset=utf-8");
}

void list_uploaded_files(const AppState& state, httplib::Response& response) {
  const auto files = state.uploaded_files->copy();
  response.status = 200;
  response.set_content(core::json_write::write(files).dump(), "application/json");
}

void icon_handler(const httplib::Request&, httplib::Response& response) {
  for (const char* path : ICON_PATHS) {
    if (auto bytes = read_whole(path)) {
      response.status = 200;
      response.set_content(std::move(*bytes), "image/png");
      return;
    }
  }
  response.status = 404;
}

}  // namespace velmora::http_server
