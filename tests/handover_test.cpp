/*
 * Drives the change from splash screen to main window on a fake clock and checks the operations
 * that the two fake windows record. The fixture registers the shared SetupState first; a test then
 * runs the setup hook, reports finished tasks through set_complete and moves the clock to chosen
 * offsets from start. Tasks run on other threads, so a test waits until the expected wake-up times
 * are registered before it moves the clock again or reads what a woken task did.
 */
#include "app/handover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/command_table.h"
#include "support/fake_app.h"
#include "support/fake_clock.h"

namespace velmora::lib {
namespace {

using nlohmann::json;
using testing::FakeApp;
using testing::FakeClock;
using testing::FakeWindow;
using Ops = std::vector<std::string>;

const std::string kFade = "eval:" + std::string(SPLASH_FADE_OUT_SCRIPT);

class Handover : public ::testing::Test {
 protected:
  void SetUp() override {
    main = app.add_window("main");
    splash = app.add_window("splashscreen");
    start = clock->now();
    state = std::make_shared<SetupState>(clock, start);
    app.state().register_at_start(state);
  }
  // Tasks resumed by the last clock move may still be running: the fixture must outlive them.
  void TearDown() override {
    clock->drop_sleepers();
    for (int tries = 0; tries < 10000 && clock.use_count() > kClockOwners; ++tries) {
      std::this_thread::sleep_for(1ms);
      // A task that was still running may have gone to sleep since the last drop, and would keep
      // its copy of the clock.
      clock->drop_sleepers();
    }
  }
  // Every reveal task holds a copy of the clock; the fixture and the state hold the others.
  static constexpr long kClockOwners = 2;
  // Drops no sleepers, unlike TearDown, so true means that the reveal tasks ended by themselves.
  // Gives up after 10000 waits of at least 1 ms each, ten seconds or more.
  bool reveal_tasks_ended() {
    for (int tries = 0; tries < 10000; ++tries) {
      if (clock.use_count() == kClockOwners) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  // The setup hook, once its fallback task sleeps, so that later clock moves reach it.
  void setup() {
    setup_app(app);
    sleeping({SPLASH_TIMEOUT});
  }

  testing::Answer report(const std::string& task) {
    return testing::call_and_wait(invoke_handler, app, "set_complete", json{{"task", task}});
  }
  // Moves the clock to `at` after the start instant.
  void move_to(Clock::duration at) { clock->advance(start + at - clock->now()); }
  // The tasks' wake-up times after the start instant, once they are as expected.
  std::vector<Clock::duration> sleeping(const std::vector<Clock::duration>& expected) {
    // Returns the wake-up times actually found, as offsets, so a mismatch prints readable
    // durations. Order matters in the comparison; the tests list the earliest first.
    std::vector<Clock::time_point> deadlines;
    for (const auto offset : expected) deadlines.push_back(start + offset);
    std::vector<Clock::duration> offsets;
    for (const auto deadline : clock->await_sleepers(deadlines))
      offsets.push_back(deadline - start);
    return offsets;
  }
  void expect_sleeping(const std::vector<Clock::duration>& expected) {
    EXPECT_EQ(sleeping(expected), expected);
  }
  static long count(const Ops& ops, const std::string& op) {
    return std::count(ops.begin(), ops.end(), op);
  }

  FakeApp app;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<SetupState> state;
  // Holding the windows here lets a test read their operations after the app has removed or closed
  // them.
  std::shared_ptr<FakeWindow> main;
  std::shared_ptr<FakeWindow> splash;
  Clock::time_point start;
};

TEST_F(Handover, SetupShowsSplashHidesMainAndStartsTheFallback) {
  setup_app(app);
  EXPECT_EQ(splash->operations(), (Ops{"show", "set_focus"}));
  EXPECT_EQ(main->operations(), (Ops{"hide"}));
  expect_sleeping({SPLASH_TIMEOUT});
  std::lock_guard guard(state->mutex);
  EXPECT_TRUE(state->backend_task);
  EXPECT_FALSE(state->frontend_task);
  EXPECT_FALSE(state->reveal_started);
}

TEST_F(Handover, TaskNamesAreMatchedExactly) {
  struct Case {
    std::string task;
    std::optional<std::string> rejection;
  };
  // Rejected names come first, because each is checked to leave frontend_task false, which the
  // last case sets.
  const std::vector<Case> cases = {
      {"Frontend", "Invalid task: Frontend"},
      {"", "Invalid task: "},
      {" frontend", "Invalid task:  frontend"},
      {"FRONTEND", "Invalid task: FRONTEND"},
      {"backend", std::nullopt},
      {"frontend", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto answer = report(c.task);
    if (c.rejection) {
      EXPECT_FALSE(answer.resolved) << c.task;
      EXPECT_EQ(answer.rejection, *c.rejection);
      std::lock_guard guard(state->mutex);
      EXPECT_FALSE(state->frontend_task) << "state changed by " << c.task;
    } else {
      EXPECT_TRUE(answer.resolved) << c.task;
      EXPECT_EQ(answer.value, nullptr);
    }
  }
  std::lock_guard guard(state->mutex);
  EXPECT_TRUE(state->frontend_task && state->backend_task && state->reveal_started);
}

TEST_F(Handover, MissingTaskIsRejectedNamingTheKey) {
  const auto answer = testing::call_and_wait(invoke_handler, app, "set_complete", json::object());
  EXPECT_FALSE(answer.resolved);
  EXPECT_NE(answer.rejection.find("task"), std::string::npos) << answer.rejection;
}

TEST_F(Handover, EarlyReportRevealsAtTheMinimumThenFadesHidesAndCloses) {
  setup();
  move_to(800ms);
  EXPECT_TRUE(report("frontend").resolved);
  // The minimum counts from the start instant, not from the report: the reveal waits until 2s, not
  // 2.8s.
  expect_sleeping({MIN_SPLASH_DURATION, SPLASH_TIMEOUT});
  EXPECT_EQ(count(main->operations(), "show"), 0);

  move_to(MIN_SPLASH_DURATION);
  // Once the task sleeps until 2250ms, its work at 2s is done, so the operations can be read
  // without a race.
  expect_sleeping({2250ms, SPLASH_TIMEOUT});
  EXPECT_EQ(main->operations(), (Ops{"hide", "show", "set_focus"}));
  EXPECT_EQ(splash->operations(), (Ops{"show", "set_focus", kFade}));

  move_to(2250ms);
  expect_sleeping({2300ms, SPLASH_TIMEOUT});
  EXPECT_EQ(splash->operations(), (Ops{"show", "set_focus", kFade, "hide"}));

  move_to(2300ms);
  expect_sleeping({SPLASH_TIMEOUT});
  // Closing is the last step and leaves no new sleeper to wait for, so the test waits for the
  // fifth operation itself.
  EXPECT_EQ(splash->await_operations(5), (Ops{"show", "set_focus", kFade, "hide", "close"}));

  move_to(SPLASH_TIMEOUT);
  expect_sleeping({});
  EXPECT_EQ(count(main->operations(), "show"), 1) << "the fallback revealed a second time";
}

class RevealAtOnce : public Handover, public ::testing::WithParamInterface<Clock::duration> {};

TEST_P(RevealAtOnce, ReportAtOrAfterTheMinimumRevealsBeforeTheReply) {
  const auto at = GetParam();
  setup();
  move_to(at);
  EXPECT_TRUE(report("frontend").resolved);
  EXPECT_EQ(main->operations(), (Ops{"hide", "show", "set_focus"}));
  EXPECT_EQ(splash->operations(), (Ops{"show", "set_focus", kFade}));
  expect_sleeping({at + SPLASH_FADE_DELAY, SPLASH_TIMEOUT});
}

// Two seconds checks that the minimum is inclusive: a report at exactly that instant reveals
// without sleeping.
INSTANTIATE_TEST_SUITE_P(ExactlyTwoAndFiveSeconds, RevealAtOnce,
                         ::testing::Values(MIN_SPLASH_DURATION, Clock::duration(5s)));

TEST_F(Handover, WithoutAReportTheFallbackRevealsAfterFifteenSeconds) {
  setup();
  // One nanosecond short of the timeout must not wake the fallback.
  move_to(SPLASH_TIMEOUT - 1ns);
  EXPECT_EQ(count(main->operations(), "show"), 0);
  move_to(SPLASH_TIMEOUT);
  expect_sleeping({SPLASH_TIMEOUT + SPLASH_FADE_DELAY});
  EXPECT_EQ(count(main->operations(), "show"), 1);

  // A report after the fallback still succeeds and sets its flag, but shows nothing again.
  const auto late = report("frontend");
  EXPECT_TRUE(late.resolved);
  EXPECT_EQ(late.value, nullptr);
  EXPECT_EQ(count(main->operations(), "show"), 1);
  std::lock_guard guard(state->mutex);
  EXPECT_TRUE(state->frontend_task);
}

TEST_F(Handover, RepeatedReportsRevealOnce) {
  setup();
  move_to(3s);
  for (const char* task : {"frontend", "frontend", "backend"}) {
    EXPECT_TRUE(report(task).resolved) << task;
  }
  EXPECT_EQ(count(main->operations(), "show"), 1);
  EXPECT_EQ(count(splash->operations(), kFade), 1);
}

TEST_F(Handover, ReportBeforeSetupIsRevealedBySetup) {
  move_to(300ms);
  EXPECT_TRUE(report("frontend").resolved);
  EXPECT_TRUE(main->operations().empty());
  setup_app(app);
  // The two deadlines have different origins: the minimum counts from start (2s), the fallback
  // from the setup call (300ms + 15s = 15.3s). That is why setup(), which awaits a deadline of
  // 15s, is not used here.
  expect_sleeping({MIN_SPLASH_DURATION, 300ms + SPLASH_TIMEOUT});
  move_to(MIN_SPLASH_DURATION);
  expect_sleeping({2250ms, 300ms + SPLASH_TIMEOUT});
  EXPECT_EQ(count(main->operations(), "show"), 1);
}

TEST_F(Handover, WithoutASplashMainIsShownAndNothingFollows) {
  setup();
  app.remove_window("splashscreen");
  move_to(3s);
  EXPECT_TRUE(report("frontend").resolved);
  EXPECT_EQ(main->operations(), (Ops{"hide", "show", "set_focus"}));
  // With no splash to fade, no task sleeps for the fade delay; just the fallback remains.
  expect_sleeping({SPLASH_TIMEOUT});
}

TEST_F(Handover, WithoutMainTheSplashStillFadesHidesAndCloses) {
  app.remove_window("main");
  setup();
  move_to(3s);
  EXPECT_TRUE(report("frontend").resolved);
  move_to(3s + SPLASH_FADE_DELAY);
  expect_sleeping({3s + SPLASH_FADE_DELAY + SPLASH_CLOSE_DELAY, SPLASH_TIMEOUT});
  move_to(3s + SPLASH_FADE_DELAY + SPLASH_CLOSE_DELAY);
  EXPECT_EQ(splash->await_operations(5), (Ops{"show", "set_focus", kFade, "hide", "close"}));
}

TEST_F(Handover, SplashClosedDuringTheFadeEndsTheSequence) {
  setup();
  move_to(3s);
  EXPECT_TRUE(report("frontend").resolved);
  app.remove_window("splashscreen");
  move_to(3s + SPLASH_FADE_DELAY);
  // The ended task leaves no wake-up time to wait for, so its end is awaited before checking that
  // no "hide" or "close" followed.
  EXPECT_TRUE(reveal_tasks_ended());
  expect_sleeping({SPLASH_TIMEOUT});
  EXPECT_EQ(splash->operations(), (Ops{"show", "set_focus", kFade}));
}

TEST_F(Handover, FailedWindowRequestsDoNotStopTheSequence) {
  // Set before setup, so the requests fail from the first one on; the sleeper at 3.25s shows that
  // the reveal still went on to its fade.
  main->fail_with = "no display";
  splash->fail_with = "no display";
  setup();
  move_to(3s);
  EXPECT_TRUE(report("frontend").resolved);
  expect_sleeping({3s + SPLASH_FADE_DELAY, SPLASH_TIMEOUT});
}

}  // namespace
}  // namespace velmora::lib
