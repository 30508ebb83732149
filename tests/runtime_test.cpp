#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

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
