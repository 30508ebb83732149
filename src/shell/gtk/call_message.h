#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace velmora::shell::gtk {

// One command call as the page's bridge sends it: {"cmd": name, "args": {...}}.
struct CallMessage {
  std::string command;
  nlohmann::json args;
};

// Takes the text posted to the application's scheme under a name, once.
using TakePosted = std::function<std::optional<std::string>(std::string_view name)>;

// The call in a message's text. A large call's message only names the call's text, posted to the
// scheme beforehand: {"posted": name}. A call may also name texts posted for its arguments:
// {"postedArgs": {"imageBase64": name}} makes that text the argument `imageBase64`, so that a
// worker's printed page reaches its command without the page ever holding it.
core::Result<CallMessage> parse_call(const std::string& message, const TakePosted& take_posted);

}  // namespace velmora::shell::gtk
