#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/command.h"
#include "core/json_write.h"
#include "photo_db/state.h"

// How the library's commands reach the library: under its lock, with the command's error prefix.
namespace velmora::photo_db::command_support {

using StateRef = std::shared_ptr<PhotoDbState>;

inline lib::Reply reply_of(DbStatus result, std::string_view prefix) {
  if (!result) return core::Err{std::string(prefix) + result.error().display()};
  return nullptr;
}

// A reply the library wrote as JSON text itself.
inline lib::Reply reply_of(DbResult<core::JsonText> result, std::string_view prefix) {
  if (!result) return core::Err{std::string(prefix) + result.error().display()};
  return std::move(*result);
}

template <class T>
lib::Reply reply_of(DbResult<T> result, std::string_view prefix) {
  if (!result) return core::Err{std::string(prefix) + result.error().display()};
  return core::json_write::write(*result);
}

// Runs one operation under the library lock; the lock is released before the reply is written.
template <class F>
runtime::Task<lib::Reply> locked(StateRef state, std::string_view prefix, F operation) {
  std::optional<std::invoke_result_t<F, PhotoDatabase&>> result;
  {
    auto library = co_await state->library.lock();
    result.emplace(operation(*library));
  }
  co_return reply_of(std::move(*result), prefix);
}

}  // namespace velmora::photo_db::command_support
