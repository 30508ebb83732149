#pragma once

#include <httplib.h>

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

// A port on 127.0.0.1 that was free a moment ago.
std::uint16_t free_port();

// A server of its own on a port the system picks, with its state and a client on 127.0.0.1.
class ServerFixture {
 public:
  ServerFixture();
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

}  // namespace velmora::http_server::testing
