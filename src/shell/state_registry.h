#pragma once

#include <concepts>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string_view>
#include <typeindex>

namespace velmora::shell {

// A type of shared state names itself for the shell's rejection texts.
template <class T>
concept SharedState = requires {
  { T::state_name } -> std::convertible_to<std::string_view>;
};

// Shared records keyed by their type, handed to commands that ask for them.
class StateRegistry {
 public:
  // While the application is assembled: a type registered twice is a programming fault and ends
  // the process.
  template <SharedState T>
  void register_at_start(std::shared_ptr<T> value) {
    if (!insert(typeid(T), std::move(value))) duplicate_at_start(T::state_name);
  }

  // While the application runs: a type already registered keeps its value; the offered one is
  // destroyed and false answered.
  template <SharedState T>
  bool manage(std::shared_ptr<T> value) {
    return insert(typeid(T), std::move(value));
  }

  // The registered value, or null.
  template <SharedState T>
  std::shared_ptr<T> get() const {
    return std::static_pointer_cast<T>(find(typeid(T)));
  }

 private:
  bool insert(std::type_index type, std::shared_ptr<void> value);
  std::shared_ptr<void> find(std::type_index type) const;
  [[noreturn]] static void duplicate_at_start(std::string_view name);

  mutable std::shared_mutex mutex_;
  std::map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace velmora::shell
