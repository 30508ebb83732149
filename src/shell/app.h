#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "shell/state_registry.h"
#include "shell/window.h"

namespace velmora::shell {

// The application's per-user folders.
enum class Folder { Data, Config, Cache, Log };

// One named file-type filter of an open-file dialog; extensions without the dot.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

using PickedFiles = std::function<void(std::vector<std::string>)>;

// The application handle that commands receive: window lookup by label, per-user folders,
// registered shared state, events to pages, native dialogs and the system's link handler.
class App {
 public:
  virtual ~App() = default;

  // The window with that label, or null when there is none.
  virtual std::shared_ptr<Window> window(std::string_view label) = 0;

  // The folder's path; an error when it cannot be resolved.
  virtual core::Result<std::filesystem::path> folder(Folder which) = 0;

  virtual StateRegistry& state() = 0;

  // Sends an event with a JSON payload to the pages of every window.
  virtual void emit(std::string_view event, const nlohmann::ordered_json& payload) = 0;

  // Opens the system's open-file dialog and returns at once; `done` receives the chosen paths
  // (empty when cancelled) once the user closes it, on a thread of the shell's choosing. No thread
  // of the caller waits while the dialog is open.
  virtual void pick_files(const FileFilter& filter, bool multiple, PickedFiles done) = 0;

  // Hands the URL, as one argument, to the system's default handler without waiting for it.
  virtual core::Status open_url(const std::string& url) = 0;
};

}  // namespace velmora::shell
