#pragma once

#include <glib.h>

#include <functional>
#include <future>
#include <memory>
#include <type_traits>

namespace velmora::shell::gtk {

// Marks the calling thread as the one that runs the GTK event loop.
void mark_main_thread();
bool on_main_thread();

// Runs `work` on the main thread later, from any thread.
void post_to_main(std::function<void()> work);

// Runs `work` on the main thread and waits for its result: at once when already there.
template <class F>
std::invoke_result_t<F> run_on_main(F work) {
  if (on_main_thread()) return work();
  using R = std::invoke_result_t<F>;
  auto task = std::make_shared<std::packaged_task<R()>>(std::move(work));
  auto result = task->get_future();
  post_to_main([task] { (*task)(); });
  return result.get();
}

}  // namespace velmora::shell::gtk
