#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string_view>

#include "app/clock.h"
#include "app/command.h"
#include "shell/app.h"

namespace velmora::lib {

using namespace std::chrono_literals;

inline constexpr Clock::duration MIN_SPLASH_DURATION = 2s;
inline constexpr Clock::duration SPLASH_TIMEOUT = 15s;
inline constexpr Clock::duration SPLASH_FADE_DELAY = 250ms;
inline constexpr Clock::duration SPLASH_CLOSE_DELAY = 50ms;

inline constexpr std::string_view SPLASH_FADE_OUT_SCRIPT =
    "document.documentElement.classList.add('velmora-splash-fade-out');";

// The start-up record: who has reported ready and whether the reveal has been scheduled. The
// flags only go from false to true, under `mutex`, which is never held across a wait or a window
// request.
struct SetupState {
  static constexpr std::string_view state_name = "SetupState";

  SetupState(std::shared_ptr<Clock> clock, Clock::time_point started_at)
      : clock(std::move(clock)), started_at(started_at) {}

  const std::shared_ptr<Clock> clock;  // the clock `started_at` was read from
  std::mutex mutex;
  Clock::time_point started_at;
  bool frontend_task = false;
  bool backend_task = false;
  bool reveal_started = false;
};

// The shell's setup hook: shows the splash, hides and guards the main page, reports the back end
// ready and starts the fallback timer.
void setup_app(shell::App& app);

// Reveals at once when the minimum splash time has passed, else after the rest of it.
void schedule_main_window_reveal(shell::App& app, std::shared_ptr<Clock> clock,
                                 Clock::time_point started_at);
void reveal_main_window(shell::App& app, std::shared_ptr<Clock> clock);

runtime::Task<void> reveal_after_delay(shell::App& app, std::shared_ptr<Clock> clock,
                                       Clock::duration remaining);
runtime::Task<void> splash_timeout_fallback(shell::App& app, std::shared_ptr<SetupState> state);
runtime::Task<void> finish_splash_after_fade(shell::App& app, std::shared_ptr<Clock> clock);

// The command `set_complete`.
Command set_complete_command();

}  // namespace velmora::lib
