/*
 * Assembles the application's context from constants and from front-end files linked into the
 * binary. The generated table gives each file as a path with start and end pointers; these become
 * entries with a length, sorted by path, and are stored beside the two window descriptions.
 */
#include "config/build_context.h"

#include <algorithm>
#include <cstdint>

namespace {

struct RawFile {
  const char* path;
  const std::uint8_t* begin;
  const std::uint8_t* end;
};

}  // namespace

// Defined by the generated embedded_files.S.
extern "C" const RawFile velmora_embedded_files[];
// The table is declared without a size, so this count is the only bound on the loop over it and
// must match its length.
extern "C" const std::uint64_t velmora_embedded_file_count;

namespace velmora::config {
namespace {

std::vector<shell::EmbeddedFile> embedded_files() {
  std::vector<shell::EmbeddedFile> files;
  files.reserve(velmora_embedded_file_count);
  for (std::uint64_t i = 0; i < velmora_embedded_file_count; ++i) {
    const auto& raw = velmora_embedded_files[i];
    files.push_back({raw.path, {raw.begin, static_cast<std::size_t>(raw.end - raw.begin)}});
  }
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return a.path < b.path; });
  return files;
}

shell::WindowConfig main_window() {
  shell::WindowConfig window;
  window.label = "main";
  window.page = "index.html";
  window.title = "Velmora";
  window.width = 1200;
  window.height = 800;
  // Equal to the starting size, so the window can grow but not shrink below it.
  window.min_width = 1200;
  window.min_height = 800;
  // Starts hidden, whereas the splash window leaves this field at its default.
  window.visible = false;
  window.decorated = false;
  window.shell_services = true;
  return window;
}

shell::WindowConfig splash_window() {
  shell::WindowConfig window;
  window.label = "splashscreen";
  window.page = "/splashscreen.html";
  window.title = "Velmora";
  window.width = 540;
  window.height = 360;
  window.decorated = false;
  window.transparent = true;
  window.always_on_top = true;
  window.skip_taskbar = true;
  window.resizable = false;
  return window;
}

}  // namespace

shell::Context build_context() {
  shell::Context context;
  context.product_name = "Velmora";
  context.version = "1.2.0";
  context.identifier = "org.velmora.app";
  context.windows = {main_window(), splash_window()};
  context.link_prefixes = {"mailto:", "tel:", "http://", "https://"};
  context.files = embedded_files();
  return context;
}

}  // namespace velmora::config
