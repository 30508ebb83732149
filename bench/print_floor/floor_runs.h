// The floor's two ways of running the same prints, single-threaded:
// - fresh memory: every print in a new process of its own, which pays the page faults of every
//   image it touches, as a first print does;
// - memory reused: the prints one after another in this process, after one that is not counted,
//   with every image kept and freed memory kept by the allocator, so that only the steps
//   themselves are paid.
#pragma once

#include <vector>

#include "floor_print.h"

namespace print_floor {

struct Runs {
  std::vector<PrintTimes> prints;
  PrintRecord record;
  // The highest resident size of any one print's process, in bytes.
  long peak_bytes = 0;
};

Runs run_fresh(const Job& job, int count);

Runs run_reused(const Job& job, int count);

}  // namespace print_floor
