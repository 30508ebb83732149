#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shell/app.h"
#include "shell/context.h"
#include "shell/delivery.h"
#include "shell/gtk/shell_window.h"

namespace velmora::shell::gtk {

// What the application installs on the shell.
struct Hooks {
  CommandHandler commands;
  // Called once on the main thread when the configured windows exist.
  std::function<void(App&)> setup;
  // Called on the main thread when another launch hands over its arguments and working folder.
  std::function<void(App&, std::vector<std::string> args, std::string cwd)> second_instance;
};

struct Options {
  bool automation = false;  // let WebDriver control the main view
  std::vector<std::string> args;
};

// The desktop shell: GTK windows with WebKit views showing the embedded front end.
class GtkShell : public App {
 public:
  GtkShell(Context context, Hooks hooks, Options options);
  ~GtkShell() override;

  // Creates the windows, calls the setup hook and runs the event loop; returns its exit code.
  // A second launch hands over to the running instance and returns 0 without a window.
  int run();

  std::shared_ptr<Window> window(std::string_view label) override;
  core::Result<std::filesystem::path> folder(Folder which) override;
  StateRegistry& state() override { return registry_; }
  void emit(std::string_view event, const nlohmann::ordered_json& payload) override;
  void pick_files(const FileFilter& filter, bool multiple, PickedFiles done) override;
  core::Status open_url(const std::string& url) override;

  // For the shell's own parts, on the main thread.
  const Context& context() const { return context_; }
  const Hooks& hooks() const { return hooks_; }
  bool automation() const { return options_.automation; }
  WebKitWebContext* web_context() const { return web_context_; }
  std::shared_ptr<ShellWindow> shell_window(std::string_view label);
  void window_destroyed(const std::string& label);

 private:
  bool create_windows();
  WebKitWebContext* make_web_context();

  Context context_;
  Hooks hooks_;
  Options options_;
  StateRegistry registry_;
  WebKitWebContext* web_context_ = nullptr;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<ShellWindow>, std::less<>> windows_;
};

}  // namespace velmora::shell::gtk
