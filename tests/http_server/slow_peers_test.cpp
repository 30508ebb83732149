#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/dispatch.h"
#include "http_server/commands.h"
#include "http_support.h"

namespace velmora::http_server {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::photo;
using testing::RawPeer;
using testing::ServerFixture;

std::vector<std::string> names_of(const std::vector<velmora::testing::EmittedEvent>& events) {
  std::vector<std::string> names;
  for (const auto& event : events) names.push_back(event.name);
  return names;
}

// The events once `count` have come (a part's end is told a moment after its peer is cut off).
std::vector<velmora::testing::EmittedEvent> events_once(const ServerFixture& fixture,
                                                        std::size_t count) {
  return fixture.app.await_events(count);
}

// Waits until `count` parts have begun; false when they have not within a generous deadline.
bool parts_started(const ServerFixture& fixture, std::size_t count) {
  const auto started = [count](const std::vector<velmora::testing::EmittedEvent>& events) {
    return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), [](const auto& e) {
             return e.name == "file-upload-started";
           })) >= count;
  };
  return started(fixture.app.await_events(started));
}

// Every part that started ended once, with a failure for `reason`.
void expect_each_failed(const std::vector<velmora::testing::EmittedEvent>& events,
                        std::size_t parts, const std::string& reason) {
  std::map<std::string, std::vector<std::string>> by_part;
  for (const auto& event : events) {
    by_part[event.payload["file_id"].get<std::string>()].push_back(event.name);
    if (event.name == "file-upload-failed") {
      EXPECT_EQ(event.payload["error"], reason);
    }
  }
  EXPECT_EQ(by_part.size(), parts);
  for (const auto& [id, names] : by_part) {
    EXPECT_EQ(names, (std::vector<std::string>{"file-upload-started", "file-upload-failed"}));
  }
}

// The head of an upload whose body is `body`, with the start's token.
std::string upload_head(const AppState& state, std::size_t length) {
  return "POST " + testing::upload_target(state) +
         " HTTP/1.1\r\nHost: x\r\nContent-Type: " + testing::multipart_type() +
         "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

// A loopback address of its own for each `index`, as though each came from another host.
std::string host(int network, int index) {
  return "127.0." + std::to_string(network) + "." + std::to_string(1 + index % 250);
}

// Peers that hold a connection without finishing anything: some never send a byte, some trickle a
// head, some begin an upload and never send the rest. Each three come from a host of their own.
struct Loiterers {
  Loiterers(const ServerFixture& fixture, int each) {
    const std::string body = testing::multipart_body({{"file", "slow.png", photo("slow")}});
    for (int i = 0; i < each; ++i) {
      const std::string from = host(1, i);
      idle.push_back(std::make_unique<RawPeer>(fixture.server->port(), from.c_str()));
      trickling.push_back(std::make_unique<RawPeer>(fixture.server->port(), from.c_str()));
      trickling.back()->send("POST /upload HTTP/1.1\r\n");
      stalled.push_back(std::make_unique<RawPeer>(fixture.server->port(), from.c_str()));
      // The part's first bytes, not its end.
      stalled.back()->send(upload_head(fixture.state, body.size()) +
                           body.substr(0, body.size() - 20));
    }
  }
  void trickle() {
    for (auto& peer : trickling) peer->send("X-Slow: 1\r\n");
  }
  std::vector<std::unique_ptr<RawPeer>> idle, trickling, stalled;
};

TEST(SlowPeers, DoNotHoldUpAnyoneElse) {
  // Deadlines far beyond what a quick upload takes even on a busy machine: held up behind the
  // loiterers, it would wait for them to be cut off (or for its client to give up).
  ServerOptions options;
  options.head_deadline = 60s;
  options.body_deadline = 60s;
  ServerFixture fixture(options);
  Loiterers loiterers(fixture, 12);
  for (int round = 0; round < 3; ++round) {
    loiterers.trickle();
    const auto before = Clock::now();
    auto upload = fixture.post_form({{"file", "quick.png", photo("quick")}});
    auto list = fixture.client().Get(testing::list_target(fixture.state));
    const auto took = Clock::now() - before;
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->status, 200);
    ASSERT_TRUE(list);
    EXPECT_EQ(nlohmann::json::parse(list->body).size(), static_cast<std::size_t>(round + 1));
    EXPECT_LT(took, 15s) << "round " << round;
  }
}

TEST(SlowPeers, AreCutOffAtTheirDeadlines) {
  ServerOptions options;
  options.head_deadline = 300ms;
  options.body_deadline = 300ms;
  ServerFixture fixture(options);
  Loiterers loiterers(fixture, 2);
  // The trickle keeps a head going, but the deadline is for the whole head.
  for (int i = 0; i < 4; ++i) {
    std::this_thread::sleep_for(100ms);
    loiterers.trickle();
  }
  for (auto* group : {&loiterers.idle, &loiterers.trickling, &loiterers.stalled}) {
    for (auto& peer : *group) EXPECT_TRUE(peer->closed_within(5s));
  }
  // The stalled uploads had begun their part: each ends with its failure.
  expect_each_failed(events_once(fixture, 4), 2, "the phone sent nothing for too long");
  EXPECT_TRUE(fixture.saved_files().empty());
}

// Uploads in progress hold their places: none of them gives way to a newcomer.
TEST(SlowPeers, BeyondTheConnectionCapAreToldTheServerIsBusy) {
  ServerOptions options;
  options.max_connections = 3;
  options.token_reserve = 0;  // every place open to anyone
  ServerFixture fixture(options);
  const std::string body = testing::multipart_body({{"file", "slow.png", photo("slow")}});
  std::vector<std::unique_ptr<RawPeer>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<RawPeer>(fixture.server->port()));
    held.back()->send(upload_head(fixture.state, body.size()) + body.substr(0, body.size() - 20));
  }
  ASSERT_TRUE(parts_started(fixture, 3)) << "the three are taken on before the fourth comes";
  RawPeer over(fixture.server->port());
  EXPECT_EQ(over.receive_all(30s).rfind("HTTP/1.1 503 ", 0), 0u);
  held.clear();
  // The server frees their places once it has seen them go: their parts have failed by then. A
  // moment later it has let their connections go; until then it answers "busy" and hangs up,
  // which may come while the form is still being sent: that request fails.
  ASSERT_EQ(events_once(fixture, 6).size(), 6u) << "the three parts ended";
  const auto until = Clock::now() + 30s;
  auto upload = fixture.post_form({{"file", "after.png", photo("after")}});
  while ((!upload || upload->status == 503) && Clock::now() < until) {
    upload = fixture.post_form({{"file", "after.png", photo("after")}});
  }
  ASSERT_TRUE(upload);
  EXPECT_EQ(upload->status, 200);
}

// A burst larger than the cap and the backlog together: every connection gets its answer at once,
// the page or a word that the server is busy.
TEST(SlowPeers, BurstOfConnectionsIsAnsweredEveryOne) {
  ServerFixture fixture;
  std::vector<std::unique_ptr<RawPeer>> burst;
  for (int i = 0; i < 250; ++i) {
    burst.push_back(std::make_unique<RawPeer>(fixture.server->port(), host(2, i).c_str()));
    burst.back()->send("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  }
  std::size_t served = 0;
  for (auto& peer : burst) {
    const std::string answer = peer->receive_all(10s);
    const bool ok = answer.starts_with("HTTP/1.1 200 ");
    EXPECT_TRUE(ok || answer.starts_with("HTTP/1.1 503 ")) << answer.substr(0, 40);
    served += ok ? 1 : 0;
  }
  EXPECT_GE(served, 128u);
}

// A stop ends every connection at once, whatever the peer is doing, long before any deadline,
// and a begun upload ends with its failure event.
TEST(SlowPeers, StopEndsEveryConnectionAtOnce) {
  ServerOptions options;
  options.head_deadline = 60s;
  options.body_deadline = 60s;
  auto fixture = std::make_unique<ServerFixture>(options);
  Loiterers loiterers(*fixture, 8);
  ASSERT_TRUE(parts_started(*fixture, 8));
  const auto before = Clock::now();
  fixture->server->close();
  fixture->server->wait();
  EXPECT_LT(Clock::now() - before, 15s);
  for (auto& peer : loiterers.stalled) EXPECT_TRUE(peer->closed_within(15s));
  expect_each_failed(fixture->events(), 8, "the upload server was stopped");
}

TEST(AbortedUpload, EndsItsStartedPartWithAFailure) {
  ServerFixture fixture;
  const std::string body =
      testing::multipart_body({{"file", "cut.jpg", photo(std::string(100000, 'c'))}});
  {
    RawPeer peer(fixture.server->port());
    peer.send(upload_head(fixture.state, body.size()) + body.substr(0, 50000));
    ASSERT_TRUE(parts_started(fixture, 1));
  }
  const auto events = events_once(fixture, 2);
  ASSERT_EQ(names_of(events),
            (std::vector<std::string>{"file-upload-started", "file-upload-failed"}));
  EXPECT_EQ(events[1].payload["file_id"], events[0].payload["file_id"]);
  EXPECT_EQ(events[1].payload["filename"], "cut.jpg");
  EXPECT_EQ(events[1].payload["error"], "the connection ended before the request was complete");
  std::vector<std::string> keys;
  for (const auto& [key, value] : events[1].payload.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"error", "file_id", "filename"}));
  EXPECT_TRUE(fixture.saved_files().empty());
}

TEST(EmptyParts, AreRefusedWithoutAStart) {
  ServerFixture fixture;
  std::vector<testing::FormPart> parts(2000, {"file", "empty.jpg", ""});
  ::testing::internal::CaptureStderr();
  auto response = fixture.post_form(parts);
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 400);
  EXPECT_TRUE(fixture.events().empty());
  EXPECT_TRUE(fixture.saved_files().empty());
}

bool handle(shell::App& app, shell::Call& call) {
  static const auto table = http_server_commands();
  return lib::dispatch(table, app, call);
}

// The commands never wait for a peer: a new start with slow peers on the old server answers at
// once, and so do the commands queued behind it.
TEST(SlowPeers, DoNotHoldTheServerCommands) {
  using nlohmann::json;
  velmora::testing::FakeApp app;
  const auto slot = make_upload_server_state();
  app.state().register_at_start(slot);
  const auto port = testing::free_port();
  const auto call = [&](const std::string& command, json args = json::object()) {
    return velmora::testing::call_and_wait(handle, app, command, std::move(args));
  };
  ASSERT_TRUE(call("start_http_server", {{"port", port}}).resolved);
  RawPeer trickling(port);
  ASSERT_TRUE(trickling.is_served(30s));
  trickling.send("POST /upload HTTP/1.1\r\nX-Slow: 1\r\n");
  RawPeer idle(port);
  ASSERT_TRUE(idle.is_served(30s));
  for (int start = 0; start < 2; ++start) {
    const auto before = Clock::now();
    const auto restarted = call("start_http_server", {{"port", port}});
    EXPECT_TRUE(restarted.resolved) << restarted.rejection;
    EXPECT_TRUE(call("get_uploaded_files").resolved);
    EXPECT_TRUE(call("get_server_qr_code").resolved);
    // Well below the ten seconds the old server would give the trickling head.
    EXPECT_LT(Clock::now() - before, 5s);
  }
  EXPECT_TRUE(trickling.closed_within(5s)) << "the old server cut its peers off";
  call("stop_http_server");
}

}  // namespace
}  // namespace velmora::http_server
