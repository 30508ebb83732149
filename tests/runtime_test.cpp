#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/async_budget.h"
#include "runtime/async_mutex.h"

namespace velmora::runtime {
namespace {

using namespace std::chrono_literals;

template <class T>
T wait_for(std::future<T>& future) {
  if (future.wait_for(30s) != std::future_status::ready) {
    ADD_FAILURE() << "timed out";
    std::abort();
  }
  return future.get();
}

TEST(Runtime, TasksRunOnWorkersAndBlockingWorkOnItsOwnPool) {
  std::promise<std::vector<bool>> seen;
  auto result = seen.get_future();
  spawn([](std::promise<std::vector<bool>> out) -> Task<void> {
    std::vector<bool> where{on_worker_thread()};
    const bool blocking_on_worker = co_await run_blocking([] { return on_worker_thread(); });
    where.push_back(blocking_on_worker);
    where.push_back(on_worker_thread());  // resumed on the runtime again
    co_await run_blocking([] {});
    co_await sleep_for(1ms);
    where.push_back(on_worker_thread());
    out.set_value(where);
  }(std::move(seen)));
  EXPECT_EQ(wait_for(result), (std::vector<bool>{true, false, true, true}));
  EXPECT_FALSE(on_worker_thread());
}

TEST(Runtime, ProgrammingFaultInATaskEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        spawn([]() -> Task<void> {
          co_await sleep_for(1ms);
          throw std::logic_error("broken invariant");
        }());
        std::this_thread::sleep_for(10s);
      },
      "a task failed: broken invariant");
}

TEST(AsyncMutex, WaitersHoldNoThreadAndAreServedInOrder) {
  // Every waiter runs on this one thread: a waiter that held its thread would hang the test.
  asio::io_context context;
  AsyncMutex<std::vector<int>> order;
  auto holder = order.try_lock();
  ASSERT_TRUE(holder.has_value());

  constexpr int kWaiters = 50;
  for (int i = 0; i < kWaiters; ++i) {
    asio::co_spawn(
        context,
        [](AsyncMutex<std::vector<int>>& m, int id) -> Task<void> {
          auto guard = co_await m.lock();
          guard->push_back(id);
        }(order, i),
        asio::detached);
  }
  context.poll();
  EXPECT_FALSE(context.stopped());  // all parked, none served yet
  (*holder)->push_back(-1);
  holder.reset();
  context.run();

  auto guard = order.blocking_lock();
  ASSERT_EQ(guard->size(), static_cast<std::size_t>(kWaiters + 1));
  EXPECT_EQ(guard->front(), -1);
  for (int i = 0; i < kWaiters; ++i) EXPECT_EQ((*guard)[i + 1], i);
}

// Reservations that fit run together; one that does not fit waits, holding no thread, and those
// behind it wait too, so a large one is never overtaken by small ones; one above the budget runs
// alone.
TEST(AsyncBudget, ReservationsFitTogetherAndWaitInOrder) {
  asio::io_context context;
  AsyncBudget budget(10);
  std::vector<std::string> events;
  std::vector<std::optional<AsyncBudget::Reservation>> held(5);
  // Runs what is ready; the context stops whenever it runs out of work, so it is restarted first.
  const auto settle = [&] {
    context.restart();
    context.poll();
  };
  const auto reserve = [&](int slot, std::uint64_t amount) {
    // The coroutine takes what it needs as parameters: a lambda's captures die with the lambda.
    asio::co_spawn(
        context,
        [](AsyncBudget& from, std::optional<AsyncBudget::Reservation>& into,
           std::vector<std::string>& log, int id, std::uint64_t wanted) -> Task<void> {
          into.emplace(co_await from.reserve(wanted));
          log.push_back("got " + std::to_string(id));
        }(budget, held[slot], events, slot, amount),
        asio::detached);
    settle();
  };
  reserve(0, 6);
  reserve(1, 4);   // fits beside the first
  reserve(2, 5);   // waits
  reserve(3, 1);   // would fit, but the one before it waits
  reserve(4, 50);  // more than the whole budget: counted as all of it
  EXPECT_EQ(events, (std::vector<std::string>{"got 0", "got 1"}));
  EXPECT_EQ(budget.in_use(), 10u);
  EXPECT_EQ(budget.waiting(), 3u);

  held[0].reset();  // 4 in use: 5 and 1 fit, the whole budget does not
  settle();
  EXPECT_EQ(events, (std::vector<std::string>{"got 0", "got 1", "got 2", "got 3"}));
  EXPECT_EQ(budget.in_use(), 10u);
  for (int slot : {1, 2, 3}) held[slot].reset();
  settle();
  EXPECT_EQ(events.back(), "got 4");
  EXPECT_EQ(budget.in_use(), 10u);
  held[4].reset();
  EXPECT_EQ(budget.in_use(), 0u);
  EXPECT_EQ(budget.waiting(), 0u);

  // A reservation cut down to part of itself gives the rest back at once, to the next waiter.
  events.clear();
  reserve(0, 8);
  reserve(1, 5);
  held[0]->keep_only(3);
  settle();
  EXPECT_EQ(events, (std::vector<std::string>{"got 0", "got 1"}));
  EXPECT_EQ(budget.in_use(), 8u);
  held[1]->keep_only(7);  // more than it holds: nothing changes
  EXPECT_EQ(budget.in_use(), 8u);
  held[0].reset();
  held[1].reset();
  EXPECT_EQ(budget.in_use(), 0u);
}

// What holds part of the budget only while no one needs it is asked, before every reservation, to
// hold no more than the room the reservation leaves; what it gives back is taken at once, and
// what it keeps is kept.
TEST(AsyncBudget, WhatCanGiveWayIsAskedForTheRoomOfEveryReservation) {
  asio::io_context context;
  std::vector<std::uint64_t> asked;
  std::optional<AsyncBudget::Reservation> idle;
  AsyncBudget budget(10, [&](std::uint64_t most) {
    asked.push_back(most);
    if (most < 6) idle.reset();
  });
  std::vector<std::optional<AsyncBudget::Reservation>> held(3);
  const auto reserve = [&](std::size_t slot, std::uint64_t amount) {
    asio::co_spawn(
        context,
        [](AsyncBudget& from, std::optional<AsyncBudget::Reservation>& into,
           std::uint64_t wanted) -> Task<void> {
          into.emplace(co_await from.reserve(wanted));
        }(budget, held[slot], amount),
        asio::detached);
    context.restart();
    context.poll();
  };
  reserve(0, 6);
  idle.emplace(std::move(*held[0]));
  held[0].reset();
  reserve(1, 4);  // fits beside the idle part: it stays
  EXPECT_TRUE(idle.has_value());
  EXPECT_TRUE(held[1].has_value());
  held[1].reset();
  reserve(2, 5);  // does not fit beside it: it gives way
  EXPECT_FALSE(idle.has_value());
  EXPECT_TRUE(held[2].has_value());
  EXPECT_EQ(budget.in_use(), 5u);
  held[2].reset();
  reserve(0, 50);  // more than the whole budget: all of it
  EXPECT_EQ(asked, (std::vector<std::uint64_t>{4, 6, 5, 0}));
  EXPECT_EQ(budget.in_use(), 10u);
  held[0].reset();
}

TEST(AsyncMutex, BlockingAndAsyncHoldersNeverOverlap) {
  struct Counter {
    int inside = 0;
    int most = 0;
    int total = 0;
  };
  AsyncMutex<Counter> counter;
  constexpr int kEach = 200;
  std::promise<void> tasks_done;
  std::atomic<int> finished = 0;

  const auto enter = [](Counter& c) {
    c.most = std::max(c.most, ++c.inside);
    ++c.total;
    --c.inside;
  };
  for (int i = 0; i < kEach; ++i) {
    spawn([](AsyncMutex<Counter>& m, auto step, std::atomic<int>& count,
             std::promise<void>& done) -> Task<void> {
      {
        auto guard = co_await m.lock();
        step(*guard);
        co_await sleep_for(10us);
      }
      co_await run_blocking([&m, step] {
        auto guard = m.blocking_lock();
        step(*guard);
      });
      if (++count == kEach) done.set_value();
    }(counter, enter, finished, tasks_done));
  }
  auto all = tasks_done.get_future();
  ASSERT_EQ(all.wait_for(60s), std::future_status::ready);
  auto guard = counter.blocking_lock();
  EXPECT_EQ(guard->most, 1);
  EXPECT_EQ(guard->total, 2 * kEach);
  EXPECT_FALSE(counter.try_lock().has_value());
}

}  // namespace
}  // namespace velmora::runtime
