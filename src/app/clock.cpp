/*
 * Backs the clock interface with the standard steady clock and the runtime's timers, through a
 * class that keeps no state.
 */
#include "app/clock.h"

namespace velmora::lib {
namespace {

class SystemClock : public Clock {
 public:
  time_point now() override { return std::chrono::steady_clock::now(); }
  runtime::Task<void> sleep_for(duration wait) override { return runtime::sleep_for(wait); }
};

}  // namespace

std::shared_ptr<Clock> system_clock() { return std::make_shared<SystemClock>(); }

}  // namespace velmora::lib
