#pragma once

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "http_server/server.h"
#include "http_server/state.h"
#include "support/fake_app.h"

namespace velmora::http_server::testing {

// One part of a multipart form as the test writes it on the wire.
struct FormPart {
  std::string name;
  std::optional<std::string> filename;  // no filename parameter when absent
  std::string content;
};

inline constexpr const char* BOUNDARY = "velmoraTestBoundary7MA4YWxk";

std::string multipart_body(const std::vector<FormPart>& parts);
std::string multipart_type();
// A small whole PNG file, then `rest` after its end: a photo the library reads, whatever `rest`.
std::string photo(std::string_view rest);
// POST "/upload" with the start's access token.
std::string upload_target(const AppState& state);
std::string list_target(const AppState& state);

// A port that was free a moment ago, outside the range the system gives outgoing connections.
std::uint16_t free_port();

// A server of its own on a port the system picks, with its state and a client on 127.0.0.1.
class ServerFixture {
 public:
  explicit ServerFixture(ServerOptions options = {});
  ~ServerFixture();

  httplib::Result post_form(const std::vector<FormPart>& parts);
  httplib::Client client() const;

  std::vector<std::filesystem::path> saved_files() const;
  std::vector<velmora::testing::EmittedEvent> events() const { return app.events(); }

  velmora::testing::FakeApp app;
  AppState state;
  std::shared_ptr<RunningServer> server;
};

std::string read_file(const std::filesystem::path& path);

// A peer on a plain socket, for what a well-behaved client never does: stall, trickle, vanish.
class RawPeer {
 public:
  // Connects to `port` on 127.0.0.1 from the loopback address `from`, as another host would.
  explicit RawPeer(std::uint16_t port, const char* from = "127.0.0.1");
  ~RawPeer();
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  bool send(std::string_view bytes);
  // Everything the server sends until it closes the connection or `patience` has passed.
  std::string receive_all(std::chrono::milliseconds patience);
  // What the server sends until the end of an answer's head, the connection's end or `patience`.
  std::string receive_head(std::chrono::milliseconds patience);
  // The server closed the connection within `patience` (whatever it sent before).
  bool closed_within(std::chrono::milliseconds patience);
  // The server has taken the connection on: it answers a request for a page it does not have
  // within `patience`, and keeps the connection open for the next request.
  bool is_served(std::chrono::milliseconds patience);
  void close();

 private:
  int fd_;
};

}  // namespace velmora::http_server::testing
