#include "shell/gtk/shell_window.h"

#include <nlohmann/json.hpp>

#include "shell/gtk/main_thread.h"
#include "shell/gtk/origin.h"

namespace velmora::shell::gtk {

ShellWindow::ShellWindow(WindowConfig config, GtkWindow* window, WebKitWebView* view)
    : config_(std::move(config)), window_(window), view_(view) {}

void ShellWindow::forget_widgets() {
  window_ = nullptr;
  view_ = nullptr;
}

core::Status ShellWindow::on_window(const std::function<void(GtkWindow*)>& operation) {
  return run_on_main([&]() -> core::Status {
    if (window_ == nullptr) return core::Err{std::string(kWindowGone)};
    operation(window_);
    return {};
  });
}

core::Status ShellWindow::show() {
  return on_window([](GtkWindow* w) { gtk_widget_show(GTK_WIDGET(w)); });
}

core::Status ShellWindow::hide() {
  return on_window([](GtkWindow* w) { gtk_widget_hide(GTK_WIDGET(w)); });
}

// Focusing must not show a hidden window: the main window stays hidden behind the splash until
// the hand-over reveals it, whoever asks for the focus meanwhile.
core::Status ShellWindow::set_focus() {
  return run_on_main([&]() -> core::Status {
    if (window_ == nullptr) return core::Err{std::string(kWindowGone)};
    if (!gtk_widget_get_visible(GTK_WIDGET(window_)))
      return core::Err{std::string("a hidden window cannot take the focus")};
    gtk_window_present_with_time(window_, gtk_get_current_event_time());
    return {};
  });
}

core::Status ShellWindow::close() { return on_window(gtk_window_close); }
core::Status ShellWindow::minimize() { return on_window(gtk_window_iconify); }
core::Status ShellWindow::unminimize() { return on_window(gtk_window_deiconify); }
core::Status ShellWindow::maximize() { return on_window(gtk_window_maximize); }
core::Status ShellWindow::unmaximize() { return on_window(gtk_window_unmaximize); }

core::Result<bool> ShellWindow::is_maximized() {
  return run_on_main([&]() -> core::Result<bool> {
    if (window_ == nullptr) return core::Err{std::string(kWindowGone)};
    return gtk_window_is_maximized(window_) != FALSE;
  });
}

core::Status ShellWindow::set_decorations(bool decorations) {
  return on_window([decorations](GtkWindow* w) { gtk_window_set_decorated(w, decorations); });
}

core::Status ShellWindow::eval(const std::string& script) {
  return run_on_main([&]() -> core::Status {
    if (view_ == nullptr) return core::Err{std::string(kWindowGone)};
    webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
    return {};
  });
}

bool ShellWindow::page_is_local() const {
  return view_ != nullptr && is_app_origin(webkit_web_view_get_uri(view_));
}

void ShellWindow::send_event(std::string_view event, std::string_view payload) {
  if (view_ == nullptr) return;
  std::string script = "window.__velmora_dispatch&&window.__velmora_dispatch(";
  script += nlohmann::json(event).dump();
  script += ",";
  script += payload;
  script += ");";
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void ShellWindow::remember_press(const GdkEventButton& event) {
  press_button_ = static_cast<int>(event.button);
  press_x_ = static_cast<int>(event.x_root);
  press_y_ = static_cast<int>(event.y_root);
  press_time_ = event.time;
}

namespace {

// The pointer's buttons as the X server has them now, not as the last event said.
bool button_held(GtkWindow* window, int button) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  if (surface == nullptr || button < 1 || button > 5) return false;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(surface));
  GdkModifierType state{};
  gdk_window_get_device_position(surface, gdk_seat_get_pointer(seat), nullptr, nullptr, &state);
  return (state & (GDK_BUTTON1_MASK << (button - 1))) != 0;
}

}  // namespace

// A busy page can ask for the move or resize after the press has ended. The window manager would
// then take the pointer with no button to let go of, and the window would follow it until the
// next click; so the press must still be held.
core::Status ShellWindow::with_held_press(const std::function<void(GtkWindow*)>& operation) {
  return run_on_main([&]() -> core::Status {
    if (window_ == nullptr) return core::Err{std::string(kWindowGone)};
    if (!button_held(window_, press_button_)) return core::Err{std::string(kPressEnded)};
    operation(window_);
    return {};
  });
}

core::Status ShellWindow::begin_move_drag() {
  return with_held_press([this](GtkWindow* w) {
    gtk_window_begin_move_drag(w, press_button_, press_x_, press_y_, press_time_);
  });
}

core::Status ShellWindow::begin_resize_drag(GdkWindowEdge edge) {
  return with_held_press([this, edge](GtkWindow* w) {
    gtk_window_begin_resize_drag(w, edge, press_button_, press_x_, press_y_, press_time_);
  });
}

}  // namespace velmora::shell::gtk
