/*
 * Hands out parts of a fixed capacity and parks coroutines whose amount does not fit. A
 * reservation first asks for room through give_way_, then tries to take its amount, and failing
 * that queues a waiter. Releasing passes freed room to the front of that queue; mutex_ guards both
 * the count and the queue.
 */
#include "runtime/async_budget.h"

#include <algorithm>
#include <vector>

namespace velmora::runtime {

bool AsyncBudget::try_take(std::uint64_t amount) {
  std::lock_guard guard(mutex_);
  if (!waiters_.empty() || used_ + amount > capacity_) return false;
  used_ += amount;
  return true;
}

bool AsyncBudget::take_or_queue(std::unique_ptr<Waiter>& waiter) {
  std::lock_guard guard(mutex_);
  // Checked again under the lock, since a release after try_take failed would not have seen this
  // waiter.
  if (waiters_.empty() && used_ + waiter->amount <= capacity_) {
    used_ += waiter->amount;
    return true;
  }
  waiters_.push_back(std::move(waiter));
  return false;
}

Task<AsyncBudget::Reservation> AsyncBudget::reserve(std::uint64_t amount) {
  // With a capacity of 100, a request for 250 becomes 100; unclamped it would never fit and would
  // block the queue.
  amount = std::min(amount, capacity_);
  // Outside the lock: what gives way gives its part back through `release`.
  if (give_way_) give_way_(capacity_ - amount);
  if (!try_take(amount)) {
    co_await asio::async_initiate<const asio::use_awaitable_t<>, void()>(
        [this, amount](auto handler) {
          std::unique_ptr<Waiter> waiter =
              std::make_unique<HandlerWaiter<decltype(handler)>>(std::move(handler), amount);
          // Freed in the meantime: the amount is ours, resume through the executor as usual.
          if (take_or_queue(waiter)) waiter->grant();
        },
        asio::use_awaitable);
  }
  co_return Reservation(*this, amount);
}

void AsyncBudget::release(std::uint64_t amount) {
  std::vector<std::unique_ptr<Waiter>> granted;
  {
    std::lock_guard guard(mutex_);
    used_ -= amount;
    while (!waiters_.empty() && used_ + waiters_.front()->amount <= capacity_) {
      // Charged before the waiter resumes, so the woken task owns its amount without checking
      // again.
      used_ += waiters_.front()->amount;
      granted.push_back(std::move(waiters_.front()));
      waiters_.pop_front();
    }
  }
  // Granted after unlocking, so no handler is posted while the mutex is held.
  for (const auto& waiter : granted) waiter->grant();
}

std::uint64_t AsyncBudget::in_use() const {
  std::lock_guard guard(mutex_);
  return used_;
}

std::size_t AsyncBudget::waiting() const {
  std::lock_guard guard(mutex_);
  return waiters_.size();
}

}  // namespace velmora::runtime
