/*
 * Assembles the application and hands the process to the shell's event loop. The start instant is
 * taken first, the configuration is then built on a separate thread, and the shared states are
 * registered before the loop starts, because setup_app looks one of them up. A failure to start or
 * join that thread ends the process with a message on stderr.
 */
#include "app/run.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/clock.h"
#include "app/command_table.h"
#include "app/handover.h"
#include "app/window_commands.h"
#include "config/build_context.h"
#include "http_server/state.h"
#include "shell/gtk/gtk_app.h"

namespace velmora::lib {
namespace {

constexpr std::size_t kConfigStack = 8 * 1024 * 1024;

[[noreturn]] void start_failed(const std::string& what) {
  std::fprintf(stderr, "velmora: %s\n", what.c_str());
  std::exit(EXIT_FAILURE);
}

// The configuration carries the embedded file table and needs more stack than the main thread
// has: build it on a thread of its own with 8 MiB and wait for it.
shell::Context build_context_on_large_stack() {
  // The new thread fills this slot through a pointer into this stack frame, so the function must
  // not return before the join.
  std::optional<shell::Context> context;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kConfigStack);
  pthread_t thread;
  const int created = pthread_create(
      &thread, &attributes,
      [](void* slot) -> void* {
        static_cast<std::optional<shell::Context>*>(slot)->emplace(config::build_context());
        return nullptr;
      },
      &context);
  pthread_attr_destroy(&attributes);
  if (created != 0) {
    start_failed("cannot start the configuration thread with an 8 MiB stack: " +
                 std::string(std::strerror(created)));
  }
  if (const int joined = pthread_join(thread, nullptr); joined != 0) {
    start_failed("waiting for the configuration thread failed: " +
                 std::string(std::strerror(joined)));
  }
  return std::move(*context);
}

}  // namespace

void run(int argc, char** argv) {
  // Skips the program name; with `argc` 0 the range is empty instead of starting past its end.
  std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  const bool automation = std::find(args.begin(), args.end(), "--automation") != args.end();

  auto clock = system_clock();
  // Read before the configuration is built, so that time counts towards the minimum splash
  // duration.
  const auto started_at = clock->now();
  auto setup_state = std::make_shared<SetupState>(clock, started_at);

  auto context = build_context_on_large_stack();
  shell::gtk::Hooks hooks{invoke_handler, setup_app, on_second_instance};
  shell::gtk::GtkShell shell(std::move(context), std::move(hooks), {automation, std::move(args)});
  shell.state().register_at_start(std::move(setup_state));
  shell.state().register_at_start(http_server::make_upload_server_state());
  // std::exit does not unwind this frame, so the destructors of `shell` and the other locals do
  // not run.
  std::exit(shell.run());
}

}  // namespace velmora::lib
