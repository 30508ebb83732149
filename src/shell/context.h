#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::shell {

// One file of the front end compiled into the program; `path` starts with "/".
struct EmbeddedFile {
  std::string_view path;
  std::span<const std::uint8_t> bytes;
};

// How the shell creates one window and what its page may ask of the shell itself.
struct WindowConfig {
  std::string label;
  std::string page;  // the embedded file the window opens
  std::string title;
  int width = 0;
  int height = 0;
  std::optional<int> min_width;
  std::optional<int> min_height;
  bool visible = true;
  bool decorated = true;
  bool transparent = false;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool resizable = true;
  // The shell's own services (events, window state, drag, link opener) are granted to this
  // window's page; the application's commands are open to every window.
  bool shell_services = false;
};

// The compiled-in configuration the shell reads before any window exists.
struct Context {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  // URL prefixes the link opener accepts from a granted page.
  std::vector<std::string> link_prefixes;
  std::vector<EmbeddedFile> files;  // sorted by path
};

}  // namespace velmora::shell
