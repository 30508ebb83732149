#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "shell/context.h"
#include "shell/window.h"

namespace velmora::shell::gtk {

// One toplevel with its web view. The Window operations may come from any thread and are carried
// to the main thread; the accessors below are for the main thread only. Once GTK has destroyed the
// toplevel every operation fails with the same text.
class ShellWindow : public Window {
 public:
  ShellWindow(WindowConfig config, GtkWindow* window, WebKitWebView* view);

  const std::string& label() const override { return config_.label; }
  core::Status show() override;
  core::Status hide() override;
  core::Status set_focus() override;
  core::Status close() override;
  core::Status minimize() override;
  core::Status unminimize() override;
  core::Status maximize() override;
  core::Status unmaximize() override;
  core::Result<bool> is_maximized() override;
  core::Status set_decorations(bool decorations) override;
  core::Status eval(const std::string& script) override;

  const WindowConfig& config() const { return config_; }
  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  void forget_widgets();

  // The page's own URL is of the application's origin.
  bool page_is_local() const;
  // Delivers an event to this window's page; `payload` is JSON text.
  void send_event(std::string_view event, std::string_view payload);

  // The last primary press on the page, so that a move or resize starts from the real press.
  void remember_press(const GdkEventButton& event);
  core::Status begin_move_drag();
  core::Status begin_resize_drag(GdkWindowEdge edge);

 private:
  core::Status on_window(const std::function<void(GtkWindow*)>& operation);
  core::Status with_held_press(const std::function<void(GtkWindow*)>& operation);

  WindowConfig config_;
  GtkWindow* window_;
  WebKitWebView* view_;
  int press_button_ = 1;
  int press_x_ = 0;
  int press_y_ = 0;
  guint32 press_time_ = GDK_CURRENT_TIME;
};

// The text every operation on a closed window fails with.
inline constexpr std::string_view kWindowGone = "the window no longer exists";
// The text of a move or resize asked for once its press was let go.
inline constexpr std::string_view kPressEnded =
    "the press that would move or resize the window has ended";

}  // namespace velmora::shell::gtk
