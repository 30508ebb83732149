#include "http_server/commands.h"

#include "core/json_write.h"
#include "http_server/limits.h"
#include "http_server/phone_qr.h"
#include "http_server/server.h"

namespace velmora::http_server {
namespace {

using lib::Reply;
using runtime::Task;

constexpr const char* NOT_STARTED = "HTTP server not started";

// Ends the slot's start and everything it was still doing: a form being read saves and announces
// nothing more, and every connection's task has ended on return, so that nothing of that start
// reaches the application after the command's reply. Waits at most for one step of blocking work
// already under way, since every connection is cut off first. Blocks: call it on the pool for
// blocking work.
void retire(ServerSlot& slot) {
  if (slot.state) slot.state->stopped->store(true);
  if (!slot.server) return;
  slot.server->close();
  slot.server->wait();
  slot.server.reset();
}

// The new server stands before the one of an earlier start is retired, so that a start that
// fails leaves the running server and its slot as they were. On the same port the new server
// takes over the listening socket itself: the port is never free in between.
core::Result<std::shared_ptr<RunningServer>> replace_server(ServerSlot& slot, const AppState& state,
                                                            std::uint16_t port) {
  const bool same_port = slot.server && slot.server->port() == port;
  auto server =
      same_port ? RunningServer::take_over(*slot.server, state) : RunningServer::start(state, port);
  // A server whose listener is already gone has no port to hand over.
  if (!server && same_port) server = RunningServer::start(state, port);
  if (!server) return server;
  retire(slot);
  return server;
}

Task<Reply> start_http_server(shell::App& app, std::uint16_t port,
                              std::shared_ptr<UploadServerState> state) {
  auto data = app.folder(shell::Folder::Data);
  if (!data) co_return core::Err{"Failed to get app data dir: " + data.error()};
  const auto upload_dir = *data / UPLOAD_FOLDER_NAME;
  auto fresh = co_await runtime::run_blocking(
      [&app, &upload_dir] { return AppState::create(app, upload_dir); });
  if (!fresh) co_return core::Err{std::move(fresh).error()};
  auto slot = co_await state->slot.lock();
  auto server = co_await runtime::run_blocking(
      [&slot, &fresh, port] { return replace_server(*slot, *fresh, port); });
  if (!server) co_return core::Err{"Failed to start HTTP server: " + server.error()};
  slot->state = std::move(*fresh);
  slot->server = std::move(*server);
  co_return nlohmann::ordered_json("http://localhost:" + std::to_string(port));
}

// The listener closes, and every connection has ended, before the reply.
Task<Reply> stop_http_server(std::shared_ptr<UploadServerState> state) {
  auto slot = co_await state->slot.lock();
  co_await runtime::run_blocking([&slot] { retire(*slot); });
  slot->state.reset();
  co_return nullptr;
}

Task<Reply> get_uploaded_files(std::shared_ptr<UploadServerState> state) {
  auto slot = co_await state->slot.lock();
  if (!slot->state) co_return core::Err{std::string(NOT_STARTED)};
  co_return core::json_write::write(slot->state->uploaded_files->copy());
}

Task<Reply> get_server_qr_code(std::shared_ptr<UploadServerState> state) {
  auto slot = co_await state->slot.lock();
  if (!slot->state) co_return core::Err{std::string(NOT_STARTED)};
  auto url = qr_code_data_url(phone_address(local_ip_address(), slot->state->access_token));
  if (!url) co_return core::Err{std::move(url).error()};
  co_return nlohmann::ordered_json(std::move(*url));
}

}  // namespace

std::vector<lib::Command> http_server_commands() {
  using lib::AppHandle;
  using lib::Arg;
  using lib::State;
  return {
      lib::async_command("start_http_server", start_http_server, AppHandle{},
                         Arg<std::uint16_t>{"port"}, State<UploadServerState>{}),
      lib::async_command("stop_http_server", stop_http_server, State<UploadServerState>{}),
      lib::async_command("get_uploaded_files", get_uploaded_files, State<UploadServerState>{}),
      lib::async_command("get_server_qr_code", get_server_qr_code, State<UploadServerState>{}),
  };
}

}  // namespace velmora::http_server
