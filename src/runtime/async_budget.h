#pragma once

#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "runtime/runtime.h"

namespace velmora::runtime {

// An amount shared by tasks (bytes in memory, places for heavy work): a task reserves a part and
// waits, without holding a thread, until that much is free. Waiters are served in the order they
// came, so a large reservation is never overtaken for ever by small ones. A reservation larger
// than the whole budget is counted as the whole budget: it runs alone. Part of the budget may be
// held by what can give it back at once when a reservation wants it (`GiveWay`): every
// reservation asks it first, so none waits behind what no one needs any more.
class AsyncBudget {
 public:
  // Asked to hold no more than `most` of the budget, so that a reservation fits beside it.
  using GiveWay = std::function<void(std::uint64_t most)>;

  // Gives its amount back when destroyed.
  class Reservation {
   public:
    Reservation(AsyncBudget& owner, std::uint64_t amount) : owner_(&owner), amount_(amount) {}
    Reservation(Reservation&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)), amount_(other.amount_) {}
    Reservation& operator=(Reservation&&) = delete;
    ~Reservation() {
      if (owner_ != nullptr) owner_->release(amount_);
    }

    // Gives back all but `amount` of it now.
    void keep_only(std::uint64_t amount) {
      if (owner_ == nullptr || amount >= amount_) return;
      owner_->release(amount_ - amount);
      amount_ = amount;
    }

   private:
    AsyncBudget* owner_;
    std::uint64_t amount_;
  };

  explicit AsyncBudget(std::uint64_t capacity, GiveWay give_way = {})
      : capacity_(capacity), give_way_(std::move(give_way)) {}
  AsyncBudget(const AsyncBudget&) = delete;
  AsyncBudget& operator=(const AsyncBudget&) = delete;

  std::uint64_t capacity() const { return capacity_; }
  Task<Reservation> reserve(std::uint64_t amount);

  // The amount reserved now, and how many wait (for tests that line up waiters).
  std::uint64_t in_use() const;
  std::size_t waiting() const;

 private:
  struct Waiter {
    explicit Waiter(std::uint64_t wanted) : amount(wanted) {}
    virtual ~Waiter() = default;
    virtual void grant() = 0;
    std::uint64_t amount;
  };
  template <class Handler>
  struct HandlerWaiter final : Waiter {
    HandlerWaiter(Handler h, std::uint64_t wanted) : Waiter(wanted), handler(std::move(h)) {}
    void grant() override { asio::post(std::move(handler)); }
    Handler handler;
  };

  // Takes the amount at once when nobody waits and it fits; true when taken.
  bool try_take(std::uint64_t amount);
  // Takes the amount at once or queues the waiter; true when taken.
  bool take_or_queue(std::unique_ptr<Waiter>& waiter);
  void release(std::uint64_t amount);

  const std::uint64_t capacity_;
  const GiveWay give_way_;
  mutable std::mutex mutex_;
  std::uint64_t used_ = 0;
  std::deque<std::unique_ptr<Waiter>> waiters_;
};

}  // namespace velmora::runtime
