/*
 * Decides when the splash window gives way to the main window. Setup reports the back end and
 * set_complete reports either task; the call that finds both flags set under the lock claims the
 * reveal, and the timeout claims it if neither has. The claimer passes the start instant to the
 * scheduler, which reveals at once or after the rest of the minimum splash time. The reveal shows
 * the main window first, then a spawned task hides and closes the splash.
 */
#include "app/handover.h"

#include <string>

#include "core/fatal.h"

namespace velmora::lib {
namespace {

// Window requests of the hand-over drop their result: no message, no retry.
void request(const std::shared_ptr<shell::Window>& window, core::Status (shell::Window::*op)()) {
  if (window) (void)(window.get()->*op)();
}

void evaluate(const std::shared_ptr<shell::Window>& window, std::string_view script) {
  if (window) (void)window->eval(std::string(script));
}

// Tests and sets `reveal_started` in one holding of the lock; the copy of the start instant is
// what the winner schedules with.
std::optional<Clock::time_point> claim_reveal(SetupState& state) {
  // The caller must hold `mutex`. A report that arrives after the timeout has claimed the reveal
  // gets nothing here, so the windows are not handed over twice.
  if (state.reveal_started || !state.frontend_task || !state.backend_task) return std::nullopt;
  state.reveal_started = true;
  return state.started_at;
}

}  // namespace

void setup_app(shell::App& app) {
  auto state = app.state().get<SetupState>();
  if (!state) core::fatal("setup_app: SetupState is not registered");
  auto splash = app.window("splashscreen");
  request(splash, &shell::Window::show);
  request(splash, &shell::Window::set_focus);
  auto main = app.window("main");
  // The page blocks its own context menu and page-text selection from its first script (an
  // evaluation here would run before the page is loaded and reach nothing).
  request(main, &shell::Window::hide);
  std::optional<Clock::time_point> reveal_from;
  {
    // The front end may have reported already, in which case this report completes the pair. The
    // lock ends before scheduling because the reveal can run inline and make window requests.
    std::lock_guard guard(state->mutex);
    state->backend_task = true;
    reveal_from = claim_reveal(*state);
  }
  if (reveal_from) schedule_main_window_reveal(app, state->clock, *reveal_from);
  // Spawned even when the reveal was just claimed; the task then finds `reveal_started` set and
  // ends.
  runtime::spawn(splash_timeout_fallback(app, state));
}

void schedule_main_window_reveal(shell::App& app, std::shared_ptr<Clock> clock,
                                 Clock::time_point started_at) {
  // A start instant later than now counts as zero elapsed, so the wait never exceeds the minimum.
  // With 0.5 s elapsed, 1.5 s remain; after the 15 s timeout the reveal is immediate.
  const auto elapsed = std::max(Clock::duration::zero(), clock->now() - started_at);
  if (elapsed >= MIN_SPLASH_DURATION) {
    reveal_main_window(app, std::move(clock));
    return;
  }
  runtime::spawn(reveal_after_delay(app, std::move(clock), MIN_SPLASH_DURATION - elapsed));
}

runtime::Task<void> reveal_after_delay(shell::App& app, std::shared_ptr<Clock> clock,
                                       Clock::duration remaining) {
  co_await clock->sleep_for(remaining);
  reveal_main_window(app, std::move(clock));
}

runtime::Task<void> splash_timeout_fallback(shell::App& app, std::shared_ptr<SetupState> state) {
  co_await state->clock->sleep_for(SPLASH_TIMEOUT);
  Clock::time_point started_at;
  {
    // Tests and sets the flag without claim_reveal, because here a missing report must not hold
    // the reveal back.
    std::lock_guard guard(state->mutex);
    if (state->reveal_started) co_return;
    state->reveal_started = true;
    started_at = state->started_at;
  }
  schedule_main_window_reveal(app, state->clock, started_at);
}

void reveal_main_window(shell::App& app, std::shared_ptr<Clock> clock) {
  auto main = app.window("main");
  request(main, &shell::Window::show);
  request(main, &shell::Window::set_focus);
  auto splash = app.window("splashscreen");
  if (!splash) return;
  evaluate(splash, SPLASH_FADE_OUT_SCRIPT);
  runtime::spawn(finish_splash_after_fade(app, std::move(clock)));
}

runtime::Task<void> finish_splash_after_fade(shell::App& app, std::shared_ptr<Clock> clock) {
  co_await clock->sleep_for(SPLASH_FADE_DELAY);
  // The window is looked up again after each wait, since it may have gone in the meantime.
  auto splash = app.window("splashscreen");
  if (!splash) co_return;
  request(splash, &shell::Window::hide);
  co_await clock->sleep_for(SPLASH_CLOSE_DELAY);
  splash = app.window("splashscreen");
  request(splash, &shell::Window::close);
}

Command set_complete_command() {
  return async_command(
      "set_complete",
      [](shell::App& app, std::shared_ptr<SetupState> state,
         std::string task) -> runtime::Task<Reply> {
        std::optional<Clock::time_point> reveal_from;
        {
          std::lock_guard guard(state->mutex);
          if (task == "frontend") {
            state->frontend_task = true;
          } else if (task == "backend") {
            state->backend_task = true;
          } else {
            // An unknown name changes no flag and claims nothing, while repeating a valid one just
            // sets its flag again.
            co_return core::Err{"Invalid task: " + task};
          }
          reveal_from = claim_reveal(*state);
        }
        if (reveal_from) schedule_main_window_reveal(app, state->clock, *reveal_from);
        co_return nullptr;
      },
      AppHandle{}, State<SetupState>{}, Arg<std::string>{"task"});
}

}  // namespace velmora::lib
