// The real upload server on a port the system picks, for the browser tests of the upload page.
// Prints "TOKEN {token}" and "PORT {port}", then one "EVENT {json}" line per event; serves until
// standard input ends.
#include <cstdio>
#include <iostream>
#include <string>

#include "http_server/server.h"
#include "http_server/state.h"
#include "support/fake_app.h"

namespace {

class PrintingApp : public velmora::testing::FakeApp {
 public:
  void emit(std::string_view event, const nlohmann::ordered_json& payload) override {
    FakeApp::emit(event, payload);
    const nlohmann::ordered_json line = {{"event", event}, {"payload", payload}};
    std::cout << "EVENT " << line.dump() << std::endl;
  }
};

}  // namespace

int main() {
  using namespace velmora::http_server;
  PrintingApp app;
  const auto state = AppState::create(app, app.root() / "data" / "upload");
  if (!state) return 1;
  auto server = RunningServer::start(*state, 0);
  if (!server) return 1;
  std::cout << "UPLOAD_DIR " << state->upload_dir.string() << std::endl;
  std::cout << "TOKEN " << state->access_token << std::endl;
  std::cout << "PORT " << (*server)->port() << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
  }
  (*server)->close();
  (*server)->wait();
  return 0;
}
