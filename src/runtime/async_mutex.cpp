#include "runtime/async_mutex.h"

namespace velmora::runtime {

// Shared with the waiting thread, which outlives the queue entry that release() destroys.
struct AsyncLock::ThreadWaiter final : Waiter {
  struct Signal {
    std::mutex mutex;
    std::condition_variable ready;
    bool granted = false;
  };
  void grant() override {
    std::lock_guard guard(signal->mutex);
    signal->granted = true;
    signal->ready.notify_one();
  }
  std::shared_ptr<Signal> signal = std::make_shared<Signal>();
};

bool AsyncLock::take_or_queue(std::unique_ptr<Waiter>& waiter) {
  std::lock_guard guard(mutex_);
  if (!locked_) {
    locked_ = true;
    return true;
  }
  waiters_.push_back(std::move(waiter));
  return false;
}

bool AsyncLock::try_acquire() {
  std::lock_guard guard(mutex_);
  if (locked_) return false;
  locked_ = true;
  return true;
}

Task<void> AsyncLock::acquire() {
  if (try_acquire()) co_return;
  co_await asio::async_initiate<const asio::use_awaitable_t<>, void()>(
      [this](auto handler) {
        std::unique_ptr<Waiter> waiter =
            std::make_unique<HandlerWaiter<decltype(handler)>>(std::move(handler));
        // Freed in the meantime: the lock is ours, resume through the executor as usual.
        if (take_or_queue(waiter)) waiter->grant();
      },
      asio::use_awaitable);
}

void AsyncLock::acquire_blocking() {
  auto owned = std::make_unique<ThreadWaiter>();
  const auto signal = owned->signal;
  std::unique_ptr<Waiter> queued = std::move(owned);
  if (take_or_queue(queued)) return;
  std::unique_lock guard(signal->mutex);
  signal->ready.wait(guard, [&] { return signal->granted; });
}

std::size_t AsyncLock::waiting() const {
  std::lock_guard guard(mutex_);
  return waiters_.size();
}

void AsyncLock::release() {
  std::unique_ptr<Waiter> next;
  {
    std::lock_guard guard(mutex_);
    if (waiters_.empty()) {
      locked_ = false;
      return;
    }
    next = std::move(waiters_.front());
    waiters_.pop_front();
  }
  // The lock passes straight to the next waiter and stays taken.
  next->grant();
}

}  // namespace velmora::runtime
