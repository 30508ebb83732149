#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "core/result.h"
#include "http_server/state.h"

namespace httplib {
class Server;
}

namespace velmora::http_server {

// The upload server of one start, serving on its own threads until stopped.
class RunningServer {
 public:
  // Binds 0.0.0.0 at `port` (0: a port the system picks) and serves. A bind failure is reported
  // on standard error and answered with the system's text.
  static core::Result<std::shared_ptr<RunningServer>> start(const AppState& state,
                                                            std::uint16_t port);

  RunningServer(const RunningServer&) = delete;
  RunningServer& operator=(const RunningServer&) = delete;
  ~RunningServer();

  std::uint16_t port() const { return port_; }

  // Closes the listener at once, so the port is free again and no request is taken any more;
  // requests in progress are finished by the serving threads, which wait() joins.
  void close();
  void wait();

 private:
  RunningServer(std::unique_ptr<httplib::Server> server, std::uint16_t port,
                std::shared_ptr<std::atomic<bool>> closed);
  void serve();

  std::unique_ptr<httplib::Server> server_;
  std::uint16_t port_;
  std::shared_ptr<std::atomic<bool>> closed_;
  std::atomic<bool> serving_ended_ = false;
  std::thread thread_;
};

}  // namespace velmora::http_server
