#include "app/window_commands.h"

namespace velmora::lib {
namespace {

Reply status_reply(const core::Status& status) {
  if (!status) return core::Err{status.error()};
  return nullptr;
}

// The commands of the page's title bar act on "main", whichever window calls.
template <class F>
Reply on_main_window(shell::App& app, F operation) {
  auto main = app.window("main");
  if (!main) return core::Err{std::string("Main window not found")};
  return operation(*main);
}

Reply toggle(shell::Window& window) {
  auto maximized = window.is_maximized();
  if (!maximized) return core::Err{maximized.error()};
  return status_reply(*maximized ? window.unmaximize() : window.maximize());
}

Reply platform_name() { return nlohmann::ordered_json("linux"); }

// The page's own file chooser opens only in answer to a user's gesture, which is over once a
// native dialog has been answered; a script the shell evaluates in the page counts as one, so
// the page's "open-file-chooser" listener can open it then.
constexpr std::string_view OPEN_FILE_CHOOSER_SCRIPT =
    "window.__velmora_dispatch&&window.__velmora_dispatch(\"open-file-chooser\",null);";

Reply open_page_file_chooser(const std::shared_ptr<shell::Window>& window) {
  if (!window) return core::Err{std::string("the calling window no longer exists")};
  return status_reply(window->eval(std::string(OPEN_FILE_CHOOSER_SCRIPT)));
}

}  // namespace

std::vector<Command> window_commands() {
  return {
      sync_command(
          "close_window",
          [](shell::App& app) {
            return on_main_window(app, [](auto& w) { return status_reply(w.close()); });
          },
          AppHandle{}),
      sync_command(
          "minimize_window",
          [](shell::App& app) {
            return on_main_window(app, [](auto& w) { return status_reply(w.minimize()); });
          },
          AppHandle{}),
      sync_command(
          "toggle_maximize", [](shell::App& app) { return on_main_window(app, toggle); },
          AppHandle{}),
      sync_command(
          "set_window_decorations",
          [](std::shared_ptr<shell::Window> window, bool decorations) -> Reply {
            if (!window) return core::Err{std::string("the calling window no longer exists")};
            return status_reply(window->set_decorations(decorations));
          },
          CallingWindow{}, Arg<bool>{"decorations"}),
      sync_command("open_page_file_chooser", open_page_file_chooser, CallingWindow{}),
      sync_command("get_platform_info", platform_name),
      sync_command("get_current_platform", platform_name),
  };
}

void on_second_instance(shell::App& app, const std::vector<std::string>&, const std::string&) {
  auto main = app.window("main");
  if (!main) return;
  (void)main->unminimize();
  (void)main->set_focus();
}

}  // namespace velmora::lib
