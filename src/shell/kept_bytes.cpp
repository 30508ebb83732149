/*
 * Keeps a short queue of byte buffers under fresh names, each handed out once. New entries join at
 * the back and the oldest leave from the front, while held_ follows the sum of their sizes under
 * the same lock.
 */
#include "shell/kept_bytes.h"

#include <algorithm>
#include <utility>

#include "core/uuid.h"

namespace velmora::shell {

void KeptBytes::let_go_oldest(std::deque<Kept>& gone) {
  held_ -= kept_.front().bytes.bytes.size();
  gone.push_back(std::move(kept_.front()));
  kept_.pop_front();
}

std::string KeptBytes::keep(HeldBytes bytes) {
  std::string name = core::new_uuid_v4();
  // What is let go ends outside the lock: an owner's end may give back a budget and wake its
  // waiters.
  std::deque<Kept> gone;
  {
    std::lock_guard guard(mutex_);
    while (!kept_.empty() && kept_.size() >= max_count_) let_go_oldest(gone);
    held_ += bytes.bytes.size();
    kept_.push_back({name, std::move(bytes)});
  }
  return name;
}

std::optional<HeldBytes> KeptBytes::take(std::string_view name) {
  std::lock_guard guard(mutex_);
  const auto found =
      std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.name == name; });
  if (found == kept_.end()) return std::nullopt;
  HeldBytes bytes = std::move(found->bytes);
  kept_.erase(found);
  // Moving a span copies it, so the size is still there to subtract.
  held_ -= bytes.bytes.size();
  return bytes;
}

void KeptBytes::let_go_beyond(std::uint64_t most) {
  std::deque<Kept> gone;
  // Declared after `gone`, the guard is destroyed first, so the owners end with the lock released.
  std::lock_guard guard(mutex_);
  while (!kept_.empty() && held_ > most) let_go_oldest(gone);
}

std::size_t KeptBytes::count() const {
  std::lock_guard guard(mutex_);
  return kept_.size();
}

std::uint64_t KeptBytes::held() const {
  std::lock_guard guard(mutex_);
  return held_;
}

KeptBytes& kept_bytes() {
  // Never deleted, so it can still be used while static objects are destroyed at exit.
  static auto* store = new KeptBytes(kMaxKeptBytes);
  return *store;
}

}  // namespace velmora::shell
