#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/result.h"
#include "http_server/state.h"

namespace velmora::http_server {

struct ServerOptions {
  std::chrono::steady_clock::duration head_deadline = std::chrono::seconds(10);
  std::chrono::steady_clock::duration body_deadline = std::chrono::seconds(15);
  // The slowest a body may come on average: 20 MiB may take some 11 minutes.
  std::uint64_t body_bytes_per_second = 32 * 1024;
  std::size_t max_connections = 128;
  // Of those, how many only connections whose requests carry the access token may hold.
  std::size_t token_reserve = 32;
  // Open connections from one address; one more is refused at once.
  std::size_t max_connections_per_peer = 8;
};

// The upload server of one start: an acceptor and one task per connection on the task runtime.
class RunningServer {
 public:
  // Binds 0.0.0.0 at `port` (0: a port the system picks) and serves. A bind failure is reported
  // on standard error and answered with the system's text.
  static core::Result<std::shared_ptr<RunningServer>> start(const AppState& state,
                                                            std::uint16_t port,
                                                            ServerOptions options = {});
  // Serves `state` on the listening socket of `running`, which stops accepting; the port stays
  // bound throughout. Fails when `running` no longer listens.
  static core::Result<std::shared_ptr<RunningServer>> take_over(RunningServer& running,
                                                                const AppState& state,
                                                                ServerOptions options = {});

  RunningServer(const RunningServer&) = delete;
  RunningServer& operator=(const RunningServer&) = delete;
  ~RunningServer();

  std::uint16_t port() const { return port_; }

  // Closes the listener, so the port is free again, and cuts every open connection off; returns
  // once the listener is closed. wait() returns once every connection's task has ended.
  void close();
  void wait();

  struct Shared;

 private:
  RunningServer(std::shared_ptr<Shared> shared, std::uint16_t port);
  static std::shared_ptr<RunningServer> serve(std::shared_ptr<Shared> shared, std::uint16_t port);
  // The listening socket, moved out of this server's acceptor; the system's error number when
  // there is none.
  core::Result<int, int> release_listener();

  std::shared_ptr<Shared> shared_;
  std::uint16_t port_;
};

}  // namespace velmora::http_server
