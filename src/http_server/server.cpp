#include "http_server/server.h"

#include <asio/co_spawn.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <asio/use_awaitable.hpp>
#include <future>
#include <map>
#include <utility>
#include <vector>

#include "core/fatal.h"
#include "core/fs_error.h"
#include "http_server/connection.h"
#include "http_server/diagnostics.h"
#include "http_server/limits.h"
#include "http_server/routes.h"

namespace velmora::http_server {

using asio::ip::tcp;
using runtime::Task;

// What the acceptor's task, the connections' tasks and the handle share.
struct RunningServer::Shared {
  Shared(Handler handler, Trust trust, ServerOptions options)
      : acceptor(asio::make_strand(runtime::workers())),
        handler(std::move(handler)),
        trust(std::move(trust)),
        options(options) {}

  struct Entry {
    std::shared_ptr<Connection> connection;
    asio::ip::address peer;
    bool evicted = false;  // cut off to make room, and ending
  };

  tcp::acceptor acceptor;
  Handler handler;
  Trust trust;
  ServerOptions options;
  std::mutex mutex;
  std::condition_variable changed;
  bool accepting = true;
  std::uint64_t next_id = 0;                   // the accept loop's own
  std::map<std::uint64_t, Entry> connections;  // oldest first
};

namespace {

using Shared = RunningServer::Shared;

Trust trust_of(const AppState& state) {
  return [state](const Request& request) { return carries_token(state, request); };
}

std::string address_text(std::uint16_t port) {
  return std::string(LISTENING_ADDRESS) + ":" + std::to_string(port);
}

// The port bound, or the system's error number. Only SO_REUSEADDR: a second listener on a taken
// port must fail rather than share it.
core::Result<std::uint16_t, int> listen(tcp::acceptor& acceptor, std::uint16_t port) {
  std::error_code error;
  const tcp::endpoint endpoint(asio::ip::make_address_v4(std::string(LISTENING_ADDRESS)), port);
  acceptor.open(endpoint.protocol(), error);
  if (!error) acceptor.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(LISTEN_BACKLOG, error);
  if (!error) return acceptor.local_endpoint().port();
  return core::Err{error.value()};
}

// Over the cap a connection is told at once that the server is busy: a short answer that fits
// the new socket's send buffer, written without waiting.
void refuse_busy(tcp::socket& socket) {
  static const std::string answer = response_head(Response::empty(503), false);
  std::error_code ignored;
  socket.non_blocking(true, ignored);
  socket.write_some(asio::buffer(answer), ignored);
  socket.close(ignored);
}

void run_connection(const std::shared_ptr<Shared>& shared, tcp::socket socket,
                    const asio::ip::address& peer, std::uint64_t id) {
  const ConnectionLimits limits{shared->options.head_deadline, shared->options.body_deadline,
                                shared->options.body_bytes_per_second};
  auto connection =
      std::make_shared<Connection>(std::move(socket), shared->handler, shared->trust, limits);
  {
    std::lock_guard guard(shared->mutex);
    shared->connections.emplace(id, Shared::Entry{connection, peer});
  }
  auto executor = connection->executor();
  asio::co_spawn(executor, connection->serve(), [shared, id](std::exception_ptr error) {
    if (error) core::fatal("an upload server connection failed");
    std::lock_guard guard(shared->mutex);
    shared->connections.erase(id);
    shared->changed.notify_all();
  });
}

// Whether a newcomer is served at once; when it may come only in a stranger's place, the
// strangers that might give way, oldest first.
struct Admission {
  bool admitted = false;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<Connection>>> strangers;
};

// Whether a connection from `peer` may be served. One address holds only a few connections, so
// that one host cannot hold them all; connections without the token hold only part of them, so
// that the phone always finds room: a stranger waiting for nothing gives way to a newcomer, and
// a newcomer proves itself with its first request.
Admission admission(Shared& shared, const asio::ip::address& peer) {
  const ServerOptions& options = shared.options;
  std::size_t open = 0;
  std::size_t from_peer = 0;
  std::size_t untrusted = 0;
  for (const auto& [id, entry] : shared.connections) {
    if (entry.evicted) continue;
    ++open;
    if (entry.peer == peer) ++from_peer;
    if (!entry.connection->trusted()) ++untrusted;
  }
  if (from_peer >= options.max_connections_per_peer) return {};
  const std::size_t for_strangers =
      options.max_connections - std::min(options.token_reserve, options.max_connections);
  if (open < options.max_connections && untrusted < for_strangers) return {true, {}};
  Admission admission;
  for (const auto& [id, entry] : shared.connections) {
    if (!entry.evicted && !entry.connection->trusted()) {
      admission.strangers.emplace_back(id, entry.connection);
    }
  }
  return admission;
}

// Makes room by cutting off the oldest of `strangers` that waits for nothing; false when none
// does. Each is asked on its own strand, where it can tell whether a request has begun to come.
Task<bool> make_room(Shared& shared, const Admission& admission) {
  for (const auto& [id, connection] : admission.strangers) {
    const bool gave_way = co_await asio::co_spawn(connection->executor(), connection->give_way(),
                                                  asio::use_awaitable);
    if (!gave_way) continue;
    std::lock_guard guard(shared.mutex);
    const auto entry = shared.connections.find(id);
    if (entry != shared.connections.end()) entry->second.evicted = true;
    co_return true;
  }
  co_return false;
}

Task<void> accept_loop(std::shared_ptr<Shared> shared) {
  while (shared->acceptor.is_open()) {
    std::error_code error;
    const auto strand = asio::make_strand(runtime::workers());
    tcp::socket socket = co_await shared->acceptor.async_accept(
        strand, asio::redirect_error(asio::use_awaitable, error));
    if (!shared->acceptor.is_open()) break;
    if (error) {
      // Out of descriptors or memory for a moment: try again shortly rather than spin.
      err_line("HTTP server error: " + core::errno_text(error.value()));
      asio::steady_timer pause(co_await asio::this_coro::executor, std::chrono::milliseconds(100));
      co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, error));
      continue;
    }
    const auto peer = socket.remote_endpoint(error);
    Admission admitted;
    if (!error) {
      std::lock_guard guard(shared->mutex);
      admitted = admission(*shared, peer.address());
    }
    if (!admitted.admitted && !admitted.strangers.empty()) {
      admitted.admitted = co_await make_room(*shared, admitted);
      // The server may have been closed meanwhile; it serves no one after.
      if (!shared->acceptor.is_open()) break;
    }
    if (admitted.admitted) {
      run_connection(shared, std::move(socket), peer.address(), shared->next_id++);
    } else {
      refuse_busy(socket);
    }
  }
}

}  // namespace

RunningServer::RunningServer(std::shared_ptr<Shared> shared, std::uint16_t port)
    : shared_(std::move(shared)), port_(port) {}

std::shared_ptr<RunningServer> RunningServer::serve(std::shared_ptr<Shared> shared,
                                                    std::uint16_t port) {
  asio::co_spawn(shared->acceptor.get_executor(), accept_loop(shared),
                 [shared](std::exception_ptr error) {
                   if (error) core::fatal("the upload server's listener failed");
                   std::lock_guard guard(shared->mutex);
                   shared->accepting = false;
                   shared->changed.notify_all();
                 });
  return std::shared_ptr<RunningServer>(new RunningServer(std::move(shared), port));
}

core::Result<std::shared_ptr<RunningServer>> RunningServer::start(const AppState& state,
                                                                  std::uint16_t port,
                                                                  ServerOptions options) {
  auto shared = std::make_shared<Shared>(make_router(state), trust_of(state), options);
  out_line("HTTP server starting on http://" + address_text(port));
  const auto bound = listen(shared->acceptor, port);
  if (!bound) {
    const std::string error = core::errno_text(bound.error());
    err_line("HTTP server error: " + error);
    return core::Err{error};
  }
  return serve(std::move(shared), *bound);
}

core::Result<std::shared_ptr<RunningServer>> RunningServer::take_over(RunningServer& running,
                                                                      const AppState& state,
                                                                      ServerOptions options) {
  auto shared = std::make_shared<Shared>(make_router(state), trust_of(state), options);
  out_line("HTTP server starting on http://" + address_text(running.port()));
  auto listener = running.release_listener();
  std::error_code error;
  if (listener) shared->acceptor.assign(tcp::v4(), *listener, error);
  if (!listener || error) {
    const std::string text = core::errno_text(listener ? error.value() : listener.error());
    err_line("HTTP server error: " + text);
    return core::Err{text};
  }
  return serve(std::move(shared), running.port());
}

core::Result<int, int> RunningServer::release_listener() {
  std::promise<core::Result<int, int>> released;
  asio::post(shared_->acceptor.get_executor(), [this, &released] {
    std::error_code error;
    const int fd = shared_->acceptor.is_open() ? shared_->acceptor.release(error) : -1;
    if (fd < 0 && !error) error = std::make_error_code(std::errc::bad_file_descriptor);
    released.set_value(error ? core::Result<int, int>(core::Err{error.value()})
                             : core::Result<int, int>(fd));
  });
  return released.get_future().get();
}

void RunningServer::close() {
  std::promise<void> closed;
  asio::post(shared_->acceptor.get_executor(), [this, &closed] {
    std::error_code ignored;  // closing twice changes nothing
    shared_->acceptor.close(ignored);
    closed.set_value();
  });
  closed.get_future().wait();
  std::lock_guard guard(shared_->mutex);
  for (const auto& [id, entry] : shared_->connections) entry.connection->stop();
}

void RunningServer::wait() {
  std::unique_lock lock(shared_->mutex);
  shared_->changed.wait(lock,
                        [this] { return !shared_->accepting && shared_->connections.empty(); });
}

RunningServer::~RunningServer() {
  close();
  wait();
}

}  // namespace velmora::http_server
