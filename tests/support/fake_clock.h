#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "app/clock.h"

namespace velmora::testing {

// A monotonic clock that moves only when the test advances it. Tasks sleeping on it resume on the
// runtime once their deadline is reached.
class FakeClock : public lib::Clock {
 public:
  time_point now() override;
  runtime::Task<void> sleep_for(duration wait) override;

  // Moves the clock and resumes every sleeper whose deadline has come.
  void advance(duration step);
  // Waits (a few seconds at most) until the tasks sleeping on the clock have exactly these
  // deadlines, in any order; answers the deadlines found, sorted.
  std::vector<time_point> await_sleepers(std::vector<time_point> expected);
  // Drops the sleeping tasks without resuming them.
  void drop_sleepers();

 private:
  struct Sleeper {
    time_point deadline;
    std::function<void()> resume;
  };

  std::mutex mutex_;
  std::condition_variable changed_;
  time_point now_ = time_point(std::chrono::hours(1000));
  std::vector<Sleeper> sleepers_;
};

}  // namespace velmora::testing
