// Milliseconds of wall time, for the per-step figures.
#pragma once

#include <chrono>

namespace print_floor {

using Clock = std::chrono::steady_clock;

inline double milliseconds_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <typename Step>
double timed(Step&& step) {
  const auto start = Clock::now();
  step();
  return milliseconds_since(start);
}

}  // namespace print_floor
