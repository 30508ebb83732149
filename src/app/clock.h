#pragma once

#include <chrono>
#include <memory>

#include "runtime/runtime.h"

namespace velmora::lib {

// The monotonic clock and timers the start-up hand-over runs on; tests put a manual one in place.
class Clock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  using duration = std::chrono::steady_clock::duration;

  virtual ~Clock() = default;
  virtual time_point now() = 0;
  // Suspends the calling task on the runtime for `wait`.
  virtual runtime::Task<void> sleep_for(duration wait) = 0;
};

// The system's monotonic clock and the runtime's timers.
std::shared_ptr<Clock> system_clock();

}  // namespace velmora::lib
