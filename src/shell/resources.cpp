/*
 * Finds the embedded file for a request path and the type to serve it with. Unmatched paths fall
 * back to the index page, and unlisted extensions to plain bytes.
 */
#include "shell/resources.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace velmora::shell {
namespace {

std::optional<EmbeddedFile> find(std::span<const EmbeddedFile> files, std::string_view path) {
  // The binary search needs `files` sorted by path in byte order; otherwise files that are present
  // can be missed.
  const auto found = std::lower_bound(
      files.begin(), files.end(), path,
      [](const EmbeddedFile& file, std::string_view wanted) { return file.path < wanted; });
  if (found == files.end() || found->path != path) return std::nullopt;
  return *found;
}

std::string_view extension(std::string_view path) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "/v1.2/readme" has its dot at 3 and its slash
  // at 5, so it has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

}  // namespace

std::optional<EmbeddedFile> resolve_request(std::span<const EmbeddedFile> files,
                                            std::string_view request_path) {
  std::string path(request_path);
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  if (path.empty()) path = "index.html";
  const std::string base = "/" + path;
  // A request for "//docs" becomes "/docs" and tries "/docs", "/docs.html" and "/docs/index.html"
  // in that order.
  for (const auto& candidate : {base, base + ".html", base + "/index.html"}) {
    if (auto file = find(files, candidate)) return file;
  }
  return find(files, "/index.html");
}

std::string_view content_type(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kTypes{{
      {"html", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"wasm", "application/wasm"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"svg", "image/svg+xml"},
      {"ico", "image/vnd.microsoft.icon"},
      {"woff2", "font/woff2"},
      {"woff", "font/woff"},
      {"txt", "text/plain"},
      {"gz", "application/gzip"},
  }};
  const auto ext = extension(path);
  for (const auto& [known, type] : kTypes) {
    // The comparison is case-sensitive: "PNG" is not "png" and gets the fallback.
    if (ext == known) return type;
  }
  return "application/octet-stream";
}

}  // namespace velmora::shell
