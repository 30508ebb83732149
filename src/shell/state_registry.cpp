/*
 * Stores one shared record per type behind a reader-writer lock, so lookups can run side by side
 * while an insert runs alone.
 */
#include "shell/state_registry.h"

#include <mutex>
#include <string>

#include "core/fatal.h"

namespace velmora::shell {

bool StateRegistry::insert(std::type_index type, std::shared_ptr<void> value) {
  std::unique_lock guard(mutex_);
  return values_.try_emplace(type, std::move(value)).second;
}

std::shared_ptr<void> StateRegistry::find(std::type_index type) const {
  std::shared_lock guard(mutex_);
  const auto found = values_.find(type);
  // The returned copy is made under the lock and shares ownership of the record.
  return found == values_.end() ? nullptr : found->second;
}

void StateRegistry::duplicate_at_start(std::string_view name) {
  core::fatal("state " + std::string(name) +
              " registered twice while the application is assembled");
}

}  // namespace velmora::shell
