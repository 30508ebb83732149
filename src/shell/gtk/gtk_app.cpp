/*
 * Starts the shell, owns its windows and web context, and carries out the application's requests
 * to them. A launch first tries to hand over to a running instance, then sets up GTK, the web
 * context and the windows, calls the setup hook and stays in the event loop until the last window
 * is gone. The window map is guarded by a mutex because lookups may come from other threads, while
 * work on widgets is sent to the main thread.
 */
#include "shell/gtk/gtk_app.h"

#include <cstdio>
#include <future>

#include "core/fatal.h"
#include "shell/folders.h"
#include "shell/gtk/dialogs.h"
#include "shell/gtk/main_thread.h"
#include "shell/gtk/scheme.h"
#include "shell/gtk/single_instance.h"
#include "shell/gtk/web_memory.h"
#include "shell/gtk/window_factory.h"
#include "shell/resources.h"

namespace velmora::shell::gtk {
namespace {

std::string current_dir() {
  // The error code form gives an empty string instead of an exception, for example when the folder
  // was deleted.
  std::error_code error;
  auto path = std::filesystem::current_path(error);
  return error ? std::string() : path.string();
}

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  // The automation session is given the existing main view rather than a new one.
  auto window = static_cast<GtkShell*>(data)->shell_window("main");
  return window ? window->view() : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "velmora");
  webkit_application_info_set_version(info, 1, 2, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

// Both windows take the application's icon from the embedded logo.
void set_default_icon(std::span<const EmbeddedFile> files) {
  const auto logo = resolve_request(files, "/logo.png");
  // A result for a different path is not taken for the logo.
  if (!logo || logo->path != "/logo.png") return;
  // The stream reads the embedded bytes in place, without copying or freeing them.
  GInputStream* stream =
      g_memory_input_stream_new_from_data(logo->bytes.data(), logo->bytes.size(), nullptr);
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_stream_at_scale(stream, 256, 256, TRUE, nullptr, nullptr);
  g_object_unref(stream);
  if (pixbuf == nullptr) return;
  gtk_window_set_default_icon(pixbuf);
  g_object_unref(pixbuf);
}

}  // namespace

GtkShell::GtkShell(Context context, Hooks hooks, Options options)
    : context_(std::move(context)), hooks_(std::move(hooks)), options_(std::move(options)) {}

GtkShell::~GtkShell() {
  // Still null when run was not called or returned before making the context.
  if (web_context_ != nullptr) g_object_unref(web_context_);
}

int GtkShell::run() {
  // The guard lives until run returns, and so through the whole event loop.
  InstanceGuard guard(context_.identifier);
  const auto outcome = guard.acquire({options_.args, current_dir()});
  // Comes before GTK is initialised, so a launch that hands over needs no display.
  if (outcome == GuardOutcome::HandedOver) return 0;
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs("velmora: cannot open a display; start it inside a graphical session (DISPLAY)\n",
               stderr);
    return 1;
  }
  // Must precede any use of run_on_main on this thread, which would otherwise post the work and
  // wait for a loop that it is itself blocking.
  mark_main_thread();
  guard.listen([this](Handover handover) {
    if (hooks_.second_instance) {
      hooks_.second_instance(*this, std::move(handover.args), std::move(handover.cwd));
    }
  });
  set_default_icon(context_.files);
  // Needed before the windows, which are built with this shell and can ask it for the context.
  web_context_ = make_web_context();
  if (!create_windows()) return 1;
  if (hooks_.setup) hooks_.setup(*this);
  gtk_main();
  return 0;
}

WebKitWebContext* GtkShell::make_web_context() {
  auto data = folder(Folder::Data);
  auto cache = folder(Folder::Cache);
  WebKitWebsiteDataManager* manager = nullptr;
  // Both folders are needed for lasting storage. If either fails, the pages get a data manager
  // that writes nothing to disk, and the message gives the data folder's error first when both
  // failed.
  if (data && cache) {
    manager = webkit_website_data_manager_new("base-data-directory", (*data / "webview").c_str(),
                                              "base-cache-directory", (*cache / "webview").c_str(),
                                              nullptr);
  } else {
    std::fprintf(stderr, "velmora: %s; the pages' storage lasts only for this run\n",
                 (data ? cache.error() : data.error()).c_str());
    manager = webkit_website_data_manager_new_ephemeral();
  }
  WebKitMemoryPressureSettings* memory = web_process_memory_settings();
  auto* context =
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                      "memory-pressure-settings", memory, nullptr));
  // The context keeps what it needs of both objects, so the local ones are released.
  webkit_memory_pressure_settings_free(memory);
  g_object_unref(manager);
  register_app_scheme(context, context_.files);
  if (options_.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), this);
  }
  return context;
}

bool GtkShell::create_windows() {
  for (const auto& config : context_.windows) {
    auto window = build_window(*this, config);
    if (!window) {
      std::fprintf(stderr, "velmora: cannot create the window %s\n", config.label.c_str());
      return false;
    }
    // The window is built before the lock is taken, as the mutex is not recursive and building may
    // look up windows. Until this insertion the label is not found.
    std::lock_guard guard(mutex_);
    windows_[config.label] = std::move(window);
  }
  return true;
}

std::shared_ptr<Window> GtkShell::window(std::string_view label) { return shell_window(label); }

std::shared_ptr<ShellWindow> GtkShell::shell_window(std::string_view label) {
  std::lock_guard guard(mutex_);
  const auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second;
}

void GtkShell::window_destroyed(const std::string& label) {
  std::shared_ptr<ShellWindow> gone;
  bool last = false;
  {
    std::lock_guard guard(mutex_);
    const auto found = windows_.find(label);
    if (found == windows_.end()) return;
    // The local pointer keeps the window alive past its removal, so that forget_widgets runs after
    // the lock is released.
    gone = found->second;
    windows_.erase(found);
    last = windows_.empty();
  }
  gone->forget_widgets();
  // With two windows, closing the first leaves one in the map and the loop runs on; closing the
  // second empties it and ends the loop. A repeated call for a label returns early above.
  if (last) gtk_main_quit();
}

core::Result<std::filesystem::path> GtkShell::folder(Folder which) {
  return resolve_folder(which, context_.identifier, process_env);
}

void GtkShell::emit(std::string_view event, const nlohmann::ordered_json& payload) {
  // Serialised on the calling thread, so the payload need not outlive this call; invalid UTF-8 is
  // replaced instead of throwing.
  auto text = payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  post_to_main([this, name = std::string(event), text = std::move(text)] {
    std::vector<std::shared_ptr<ShellWindow>> targets;
    {
      std::lock_guard guard(mutex_);
      // The pointers are copied so that the events are sent without the lock, and a window removed
      // meanwhile stays valid.
      for (const auto& [label, window] : windows_) targets.push_back(window);
    }
    for (const auto& window : targets) window->send_event(name, text);
  });
}

void GtkShell::pick_files(const FileFilter& filter, bool multiple, PickedFiles done) {
  // The filter is captured by value because this method returns before the dialog opens.
  post_to_main([this, filter, multiple, done = std::move(done)]() mutable {
    auto parent = shell_window("main");
    // Without a main window the dialog opens with no parent.
    open_file_dialog(parent ? parent->gtk_window() : nullptr, filter, multiple, std::move(done));
  });
}

core::Status GtkShell::open_url(const std::string& url) {
  // Capturing by reference works here because run_on_main waits for the result.
  return run_on_main([&]() -> core::Status {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return {};
    std::string text = error != nullptr ? error->message : "unknown failure";
    g_clear_error(&error);
    return core::Err{std::move(text)};
  });
}

}  // namespace velmora::shell::gtk
