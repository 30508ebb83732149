#include "http_server/server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <cerrno>

#include "core/fs_error.h"
#include "http_server/diagnostics.h"
#include "http_server/limits.h"
#include "http_server/routes.h"

namespace velmora::http_server {
namespace {

// Only SO_REUSEADDR: with the library's default SO_REUSEPORT a second listener on a taken port
// would bind silently and never see a connection.
void listener_options(socket_t socket) {
  int yes = 1;
  ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

std::string address_text(std::uint16_t port) {
  return std::string(LISTENING_ADDRESS) + ":" + std::to_string(port);
}

// The port bound, or the system's error number.
core::Result<std::uint16_t, int> bind(httplib::Server& server, std::uint16_t port) {
  errno = 0;
  if (port == 0) {
    const int bound = server.bind_to_any_port(std::string(LISTENING_ADDRESS));
    if (bound > 0) return static_cast<std::uint16_t>(bound);
  } else if (server.bind_to_port(std::string(LISTENING_ADDRESS), port)) {
    return port;
  }
  return core::Err{errno == 0 ? EADDRNOTAVAIL : errno};
}

}  // namespace

RunningServer::RunningServer(std::unique_ptr<httplib::Server> server, std::uint16_t port,
                             std::shared_ptr<std::atomic<bool>> closed)
    : server_(std::move(server)), port_(port), closed_(std::move(closed)) {}

core::Result<std::shared_ptr<RunningServer>> RunningServer::start(const AppState& state,
                                                                  std::uint16_t port) {
  auto server = std::make_unique<httplib::Server>();
  server->set_socket_options(listener_options);
  server->set_payload_max_length(MAX_REQUEST_BODY_SIZE);
  auto closed = std::make_shared<std::atomic<bool>>(false);
  install_routes(*server, state, closed);
  out_line("HTTP server starting on http://" + address_text(port));
  const auto bound = bind(*server, port);
  if (!bound) {
    const std::string error = core::errno_text(bound.error());
    err_line("HTTP server error: " + error);
    return core::Err{error};
  }
  std::shared_ptr<RunningServer> running(
      new RunningServer(std::move(server), *bound, std::move(closed)));
  running->thread_ = std::thread([raw = running.get()] { raw->serve(); });
  // The library ignores a stop that comes before its accept loop runs: wait for the loop.
  while (!running->server_->is_running() && !running->serving_ended_) std::this_thread::yield();
  return running;
}

void RunningServer::serve() {
  const bool ok = server_->listen_after_bind();
  serving_ended_ = true;
  if (!ok && !*closed_) err_line("HTTP server error: serving ended unexpectedly");
}

void RunningServer::close() {
  *closed_ = true;
  server_->stop();
}

void RunningServer::wait() {
  if (thread_.joinable()) thread_.join();
}

RunningServer::~RunningServer() {
  close();
  wait();
}

}  // namespace velmora::http_server
