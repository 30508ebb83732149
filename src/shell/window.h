#pragma once

#include <string>

#include "core/result.h"

namespace velmora::shell {

// One window of the application and its web view. Every operation may be called from any thread;
// the shell carries it to the main thread. A failure carries the shell's own description.
class Window {
 public:
  virtual ~Window() = default;

  virtual const std::string& label() const = 0;

  virtual core::Status show() = 0;
  virtual core::Status hide() = 0;
  virtual core::Status set_focus() = 0;
  // An ordinary close request, as the user's click on a close control.
  virtual core::Status close() = 0;
  virtual core::Status minimize() = 0;
  virtual core::Status unminimize() = 0;
  virtual core::Status maximize() = 0;
  virtual core::Status unmaximize() = 0;
  virtual core::Result<bool> is_maximized() = 0;
  // Shows (true) or removes (false) the system frame, title bar and borders.
  virtual core::Status set_decorations(bool decorations) = 0;
  // Runs a script in the window's page; nothing is returned.
  virtual core::Status eval(const std::string& script) = 0;
};

}  // namespace velmora::shell
