#pragma once

#include <functional>

#include "shell/app.h"
#include "shell/call.h"

namespace velmora::shell {

// The application's command handler: answers the call (now or later) and returns true, or returns
// false without answering when it does not know the command.
using CommandHandler = std::function<bool(App&, Call&)>;

// Hands a call to the handler; a call it does not handle is rejected as an unknown command.
void deliver_call(const CommandHandler& handler, App& app, Call call);

}  // namespace velmora::shell
