#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>

#include "core/json_read.h"
#include "core/result.h"
#include "runtime/runtime.h"
#include "shell/app.h"
#include "shell/call.h"
#include "shell/rejections.h"

namespace velmora::lib {

// A command's answer: the JSON reply (a value, or text the command wrote itself), or the error
// text the page receives as the rejection.
using Reply = core::Result<std::variant<nlohmann::ordered_json, core::JsonText>>;

// What a command reads its parameters from.
struct CallContext {
  const std::string& command;
  const shell::Payload& args;
  shell::App& app;
  const std::shared_ptr<shell::Window>& window;
};

// Parameter kinds, listed in a command's reading order.
struct AppHandle {};
struct CallingWindow {};
template <class T>
struct Arg {
  std::string_view key;
};
template <shell::SharedState T>
struct State {};

inline core::Result<std::reference_wrapper<shell::App>> read_param(const AppHandle&,
                                                                   CallContext& call) {
  return std::ref(call.app);
}

inline core::Result<std::shared_ptr<shell::Window>> read_param(const CallingWindow&,
                                                               CallContext& call) {
  return call.window;
}

// A JSON argument: the key must be present in an arguments object, and its value of the type. An
// optional argument may also be left out.
template <class T>
core::Result<T> read_param(const Arg<T>& arg, CallContext& call) {
  const auto* json = std::get_if<nlohmann::json>(&call.args);
  if (json == nullptr) return core::Err{shell::rejections::bytes_payload(call.command, arg.key)};
  if (!json->is_object()) return core::Err{shell::rejections::missing_key(call.command, arg.key)};
  const auto found = json->find(arg.key);
  if (found == json->end()) {
    if constexpr (core::json_read::is_optional_v<T>) return T{};
    return core::Err{shell::rejections::missing_key(call.command, arg.key)};
  }
  auto value = core::json_read::read<T>(*found);
  if (!value) {
    return core::Err{shell::rejections::invalid_argument(call.command, arg.key, value.error())};
  }
  return std::move(*value);
}

template <shell::SharedState T>
core::Result<std::shared_ptr<T>> read_param(const State<T>&, CallContext& call) {
  auto value = call.app.state().get<T>();
  if (!value)
    return core::Err{shell::rejections::state_not_registered(call.command, T::state_name)};
  return value;
}

template <class P>
using ParamValue = std::remove_cvref_t<decltype(*read_param(std::declval<const P&>(),
                                                            std::declval<CallContext&>()))>;

// Reads the parameters in order; the first failure is the rejection and nothing after it is read.
template <class... P>
core::Result<std::tuple<ParamValue<P>...>> read_params(CallContext& call,
                                                       const std::tuple<P...>& params) {
  std::tuple<std::optional<ParamValue<P>>...> slots;
  std::string error;
  const bool ok = [&]<std::size_t... I>(std::index_sequence<I...>) {
    [[maybe_unused]] const auto read_one = [&](const auto& param, auto& slot) {
      auto value = read_param(param, call);
      if (!value) {
        error = std::move(value).error();
        return false;
      }
      slot.emplace(std::move(*value));
      return true;
    };
    return (read_one(std::get<I>(params), std::get<I>(slots)) && ...);
  }
  (std::index_sequence_for<P...>{});
  if (!ok) return core::Err{std::move(error)};
  return std::apply([](auto&... slot) { return std::tuple<ParamValue<P>...>{std::move(*slot)...}; },
                    slots);
}

// One row of the command table: runs on the main thread inside the dispatcher, or as a task.
struct Command {
  using Sync = std::function<Reply(CallContext&)>;
  using Async = std::function<runtime::Task<Reply>(CallContext&)>;

  std::string_view name;
  std::variant<Sync, Async> run;

  bool runs_on_main_thread() const { return std::holds_alternative<Sync>(run); }
};

// A main-thread command: `work` takes the parameters' values and returns a Reply.
template <class F, class... P>
Command sync_command(std::string_view name, F work, P... params) {
  return {name,
          Command::Sync([work, params = std::tuple<P...>(params...)](CallContext& call) -> Reply {
            auto values = read_params(call, params);
            if (!values) return core::Err{std::move(values).error()};
            return std::apply(work, std::move(*values));
          })};
}

namespace detail {
template <class F, class... P>
runtime::Task<Reply> run_task(CallContext& call, F work, std::tuple<P...> params) {
  auto values = read_params(call, params);
  if (!values) co_return core::Err{std::move(values).error()};
  co_return co_await std::apply(work, std::move(*values));
}
}  // namespace detail

// A task command: `work` takes the parameters' values and returns Task<Reply>. The parameters are
// read first thing inside the task, never on the main thread.
template <class F, class... P>
Command async_command(std::string_view name, F work, P... params) {
  return {name, Command::Async([work, params = std::tuple<P...>(params...)](CallContext& call) {
            return detail::run_task(call, work, params);
          })};
}

}  // namespace velmora::lib
