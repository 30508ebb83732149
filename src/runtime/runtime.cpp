/*
 * Provides the two thread pools, one for coroutines and one for blocking work, and the helpers
 * that start and suspend tasks. Both pools are created on first use. Exceptions that escape a task
 * or blocking work are turned into text and passed to core::fatal.
 */
#include "runtime/runtime.h"

#include <algorithm>
#include <asio/co_spawn.hpp>
#include <asio/steady_timer.hpp>
#include <exception>
#include <string>
#include <thread>

namespace velmora::runtime {
namespace {

// hardware_concurrency may return 0 when the count is unknown.
unsigned processors() { return std::max(1u, std::thread::hardware_concurrency()); }

std::string describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

asio::thread_pool& workers() {
  // Deliberately never destroyed: tasks may still be pending when the process exits.
  static auto* pool = new asio::thread_pool(processors());
  return *pool;
}

asio::thread_pool& blocking_pool() {
  // At least 16 threads: 4 processors give 16, 12 give 24.
  static auto* pool = new asio::thread_pool(std::max(16u, 2 * processors()));
  return *pool;
}

bool on_worker_thread() { return workers().get_executor().running_in_this_thread(); }

void spawn(Task<void> task) {
  asio::co_spawn(workers(), std::move(task), [](std::exception_ptr error) {
    // The pointer is null when the task ended normally.
    if (error) core::fatal("a task failed: " + describe(error));
  });
}

Task<void> sleep_for(std::chrono::steady_clock::duration duration) {
  // The timer lives in the coroutine's frame, so it outlasts the suspension.
  asio::steady_timer timer(co_await asio::this_coro::executor, duration);
  co_await timer.async_wait(asio::use_awaitable);
}

namespace detail {
void blocking_work_failed(std::exception_ptr error) {
  core::fatal("blocking work failed: " + describe(error));
}
}  // namespace detail

}  // namespace velmora::runtime
