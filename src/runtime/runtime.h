#pragma once

#include <asio/awaitable.hpp>
#include <asio/dispatch.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>
#include <chrono>
#include <type_traits>
#include <utility>

#include "core/fatal.h"

namespace velmora::runtime {

template <class T = void>
using Task = asio::awaitable<T>;

// The task runtime: one worker per processor, created on first use and alive until the process
// ends (it is never torn down, so no pending task is destroyed under a running one).
asio::thread_pool& workers();

// The separate pool for work that blocks its thread (file copies, image decoding, blocking locks),
// so that it never holds up the runtime's workers.
asio::thread_pool& blocking_pool();

// Starts a task on the runtime and forgets it. An exception escaping the task is a programming
// fault: the process ends after a report on standard error.
void spawn(Task<void> task);

// True on a thread of the runtime's workers.
bool on_worker_thread();

// Suspends the calling task for `duration` without holding a thread.
Task<void> sleep_for(std::chrono::steady_clock::duration duration);

namespace detail {
[[noreturn]] void blocking_work_failed(std::exception_ptr error);
}

// Runs `work` on the pool for blocking work and resumes the calling task with its result on the
// task's own executor. g++ 12 may destroy a temporary argument of a call inside `co_await` twice,
// so name a lambda that captures anything non-trivial and move it in:
//   auto work = [text] { ... };  co_await run_blocking(std::move(work));
template <class F>
Task<std::invoke_result_t<F>> run_blocking(F work) {
  using R = std::invoke_result_t<F>;
  constexpr bool kVoid = std::is_void_v<R>;
  using Signature = std::conditional_t<kVoid, void(), void(std::conditional_t<kVoid, int, R>)>;
  return asio::async_initiate<const asio::use_awaitable_t<>, Signature>(
      [](auto handler, F work) {
        asio::post(blocking_pool(), [handler = std::move(handler),
                                     work = std::move(work)]() mutable {
          auto resume_on = asio::get_associated_executor(handler);
          try {
            if constexpr (kVoid) {
              work();
              asio::dispatch(resume_on, std::move(handler));
            } else {
              asio::dispatch(resume_on, [handler = std::move(handler), result = work()]() mutable {
                std::move(handler)(std::move(result));
              });
            }
          } catch (...) {
            detail::blocking_work_failed(std::current_exception());
          }
        });
      },
      asio::use_awaitable, std::move(work));
}

}  // namespace velmora::runtime
