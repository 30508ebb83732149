#pragma once

#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "runtime/runtime.h"

namespace velmora::runtime {

// The lock behind AsyncMutex: FIFO hand-over, waiting tasks are parked handlers (no thread held).
class AsyncLock {
 public:
  AsyncLock() = default;
  AsyncLock(const AsyncLock&) = delete;
  AsyncLock& operator=(const AsyncLock&) = delete;

  Task<void> acquire();
  // Waits on the calling thread; only for work on the pool for blocking work.
  void acquire_blocking();
  bool try_acquire();
  void release();
  // How many are queued for the lock (for tests that line up waiters).
  std::size_t waiting() const;

 private:
  struct Waiter {
    virtual ~Waiter() = default;
    virtual void grant() = 0;
  };
  template <class Handler>
  struct HandlerWaiter final : Waiter {
    explicit HandlerWaiter(Handler h) : handler(std::move(h)) {}
    void grant() override { asio::post(std::move(handler)); }
    Handler handler;
  };
  struct ThreadWaiter;

  // Takes the lock at once or queues the waiter; true when taken.
  bool take_or_queue(std::unique_ptr<Waiter>& waiter);

  mutable std::mutex mutex_;
  bool locked_ = false;
  std::deque<std::unique_ptr<Waiter>> waiters_;
};

// A value behind an asynchronous mutex: tasks `co_await lock()` without holding a thread while
// they wait; work on the pool for blocking work may use `blocking_lock()`.
template <class T>
class AsyncMutex {
 public:
  class Guard {
   public:
    explicit Guard(AsyncMutex& owner) : owner_(&owner) {}
    Guard(Guard&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)) {}
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      if (owner_ != nullptr) owner_->lock_.release();
    }
    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }

   private:
    AsyncMutex* owner_;
  };

  template <class... Args>
  explicit AsyncMutex(Args&&... args) : value_(std::forward<Args>(args)...) {}

  Task<Guard> lock() {
    co_await lock_.acquire();
    co_return Guard(*this);
  }
  Guard blocking_lock() {
    lock_.acquire_blocking();
    return Guard(*this);
  }
  std::optional<Guard> try_lock() {
    if (!lock_.try_acquire()) return std::nullopt;
    return Guard(*this);
  }
  std::size_t waiting() const { return lock_.waiting(); }

 private:
  AsyncLock lock_;
  T value_;
};

}  // namespace velmora::runtime
