/*
 * Gives tests a clock whose time changes only through `advance`. A sleeping coroutine is stored as
 * a deadline and a resume function; `advance` takes out those that are due and posts them to their
 * own executor. `await_sleepers` lets a test wait until its tasks are asleep before moving the
 * time.
 */
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <asio/post.hpp>
#include <memory>

namespace velmora::testing {

FakeClock::time_point FakeClock::now() {
  std::lock_guard guard(mutex_);
  return now_;
}

runtime::Task<void> FakeClock::sleep_for(duration wait) {
  co_await asio::async_initiate<const asio::use_awaitable_t<>, void()>(
      [this, wait](auto handler) {
        // The completion handler can only be moved, while `std::function` needs a copyable target,
        // so the handler is held by a shared pointer.
        auto shared = std::make_shared<decltype(handler)>(std::move(handler));
        auto resume = [shared] {
          auto executor = asio::get_associated_executor(*shared);
          asio::post(executor, [shared] { std::move (*shared)(); });
        };
        std::lock_guard guard(mutex_);
        sleepers_.push_back({now_ + wait, std::move(resume)});
        changed_.notify_all();
      },
      asio::use_awaitable);
}

void FakeClock::advance(duration step) {
  std::vector<Sleeper> due;
  {
    std::lock_guard guard(mutex_);
    now_ += step;
    // Sleepers still waiting go to the front, and a deadline equal to the new time counts as due.
    const auto split = std::stable_partition(sleepers_.begin(), sleepers_.end(),
                                             [&](const Sleeper& s) { return s.deadline > now_; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(sleepers_.end()));
    sleepers_.erase(split, sleepers_.end());
  }
  for (auto& sleeper : due) sleeper.resume();
}

std::vector<FakeClock::time_point> FakeClock::await_sleepers(std::vector<time_point> expected) {
  std::sort(expected.begin(), expected.end());
  const auto deadlines = [this] {
    std::vector<time_point> found;
    for (const auto& sleeper : sleepers_) found.push_back(sleeper.deadline);
    std::sort(found.begin(), found.end());
    return found;
  };
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::seconds(10), [&] { return deadlines() == expected; });
  return deadlines();
}

void FakeClock::drop_sleepers() {
  // Declared outside the locked block so that the handlers are destroyed after the mutex is
  // released.
  std::vector<Sleeper> dropped;
  {
    std::lock_guard guard(mutex_);
    dropped.swap(sleepers_);
  }
}

}  // namespace velmora::testing
