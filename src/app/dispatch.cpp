#include "app/dispatch.h"

#include <algorithm>
#include <exception>
#include <variant>

#include "core/fatal.h"

namespace velmora::lib {
namespace {

void answer(shell::Responder& responder, Reply reply) {
  if (reply) {
    std::visit([&](auto&& value) { responder.resolve(std::move(value)); }, std::move(*reply));
  } else {
    responder.reject(std::move(reply).error());
  }
}

// An exception out of a command is a programming fault, on the main thread as in a task.
Reply run_guarded(const Command::Sync& run, CallContext& context) {
  try {
    return run(context);
  } catch (const std::exception& error) {
    core::fatal("command " + context.command + " failed: " + error.what());
  }
}

// The call lives in this coroutine's frame until it is answered.
runtime::Task<void> run_call(const Command::Async& run, shell::App& app, shell::Call call) {
  CallContext context{call.command, call.args, app, call.window};
  answer(*call.responder, co_await run(context));
}

}  // namespace

bool dispatch(std::span<const Command> table, shell::App& app, shell::Call& call) {
  const auto found = std::find_if(table.begin(), table.end(), [&](const Command& command) {
    return command.name == call.command;
  });
  if (found == table.end()) return false;
  if (const auto* run = std::get_if<Command::Sync>(&found->run)) {
    CallContext context{call.command, call.args, app, call.window};
    answer(*call.responder, run_guarded(*run, context));
    return true;
  }
  runtime::spawn(run_call(std::get<Command::Async>(found->run), app, std::move(call)));
  return true;
}

}  // namespace velmora::lib
