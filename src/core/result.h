#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace velmora::core {

// The failure side of a Result, kept apart so that `return Err{"text"};` reads as what it is.
template <class E>
struct Err {
  E error;
};
template <class E>
Err(E) -> Err<E>;
Err(const char*)->Err<std::string>;

// A value or an error, never both. Errors are values throughout the back end: nothing is thrown
// across module boundaries.
template <class T>
inline constexpr bool is_err_v = false;
template <class E>
inline constexpr bool is_err_v<Err<E>> = true;

template <class T, class E = std::string>
class [[nodiscard]] Result {
 public:
  template <class U = T>
  requires(std::is_constructible_v<T, U&&> && !is_err_v<std::remove_cvref_t<U>> &&
           !std::is_same_v<std::remove_cvref_t<U>, Result>) Result(U&& value)
      : state_(std::in_place_index<0>, std::forward<U>(value)) {}
  template <class U>
  requires std::is_constructible_v<E, U> Result(Err<U> err)
      : state_(std::in_place_index<1>, E(std::move(err.error))) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  E& error() & { return std::get<1>(state_); }
  const E& error() const& { return std::get<1>(state_); }
  E&& error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, E> state_;
};

// Success without a value.
template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  template <class U>
  requires std::is_constructible_v<E, U> Result(Err<U> err)
      : error_(E(std::move(err.error))), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const E& error() const& { return error_; }
  E&& error() && { return std::move(error_); }

 private:
  E error_{};
  bool failed_ = false;
};

using Status = Result<void>;

}  // namespace velmora::core
