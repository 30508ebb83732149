#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "http_support.h"

namespace velmora::http_server {
namespace {

using namespace std::chrono_literals;
using testing::photo;
using testing::RawPeer;
using testing::ServerFixture;

std::string host(int network, int index) {
  return "127.0." + std::to_string(network) + "." + std::to_string(1 + index);
}

std::string upload_head(const AppState& state, std::size_t length) {
  return "POST " + testing::upload_target(state) +
         " HTTP/1.1\r\nHost: x\r\nContent-Type: " + testing::multipart_type() +
         "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

// One host holds only a few connections; one more from it is told at once that the server is
// busy, while the phone, elsewhere, is served as ever.
TEST(PeerLimits, OneAddressHoldsAFewConnectionsAndIsRefusedBeyond) {
  ServerOptions options;
  options.max_connections_per_peer = 4;
  ServerFixture fixture(options);
  std::vector<std::unique_ptr<RawPeer>> peers;
  for (int i = 0; i < 4; ++i) {
    peers.push_back(std::make_unique<RawPeer>(fixture.server->port(), "127.0.0.2"));
    ASSERT_TRUE(peers.back()->is_served(30s)) << i;
  }
  for (int i = 0; i < 12; ++i) {
    RawPeer over(fixture.server->port(), "127.0.0.2");
    EXPECT_EQ(over.receive_all(30s).rfind("HTTP/1.1 503 ", 0), 0u) << i;
  }
  auto upload = fixture.post_form({{"file", "phone.png", photo("")}});
  ASSERT_TRUE(upload);
  EXPECT_EQ(upload->status, 200);
  // A place given up is a place the host may take again.
  peers.front()->close();
  const auto until = std::chrono::steady_clock::now() + 30s;
  bool served = false;
  while (!served && std::chrono::steady_clock::now() < until) {
    served = RawPeer(fixture.server->port(), "127.0.0.2").is_served(30s);
  }
  EXPECT_TRUE(served);
}

// Connections that wait for nothing and have shown no token hold only part of the places; when
// they fill it, the oldest gives way to a newcomer, so the phone is served.
TEST(PeerLimits, StrangersWaitingForNothingGiveWayToTheNewcomer) {
  ServerOptions options;
  options.max_connections = 8;
  options.token_reserve = 2;
  ServerFixture fixture(options);
  std::vector<std::unique_ptr<RawPeer>> strangers;
  for (int i = 0; i < 6; ++i) {
    strangers.push_back(std::make_unique<RawPeer>(fixture.server->port(), host(4, i).c_str()));
    ASSERT_TRUE(strangers.back()->is_served(30s)) << i;
  }
  RawPeer late(fixture.server->port(), host(4, 6).c_str());
  EXPECT_TRUE(late.is_served(30s));
  EXPECT_TRUE(strangers.front()->closed_within(30s)) << "the oldest gave way";
  EXPECT_FALSE(strangers.back()->closed_within(0ms));

  auto upload = fixture.post_form({{"file", "phone.png", photo("")}});
  ASSERT_TRUE(upload);
  EXPECT_EQ(upload->status, 200);
}

// Uploads under way never give way, even to the token: beyond the places they hold, the server
// is busy.
TEST(PeerLimits, UploadsUnderWayKeepTheirPlaces) {
  ServerOptions options;
  options.max_connections = 4;
  options.token_reserve = 1;
  ServerFixture fixture(options);
  const std::string body = testing::multipart_body({{"file", "slow.png", photo("slow")}});
  std::vector<std::unique_ptr<RawPeer>> uploads;
  for (std::size_t i = 0; i < 4; ++i) {
    // Each upload is under way before the next comes: one that has not begun to come may be
    // turned away as any other newcomer.
    uploads.push_back(std::make_unique<RawPeer>(fixture.server->port(), host(5, i).c_str()));
    uploads.back()->send(upload_head(fixture.state, body.size()) +
                         body.substr(0, body.size() - 20));
    fixture.app.await_events(i + 1);
  }
  std::string seen;
  for (const auto& event : fixture.events()) seen += event.name + " " + event.payload.dump() + "\n";
  ASSERT_EQ(fixture.events().size(), 4u) << seen;
  RawPeer over(fixture.server->port(), host(5, 9).c_str());
  EXPECT_EQ(over.receive_all(30s).rfind("HTTP/1.1 503 ", 0), 0u);
  for (auto& upload : uploads) EXPECT_FALSE(upload->closed_within(0ms));
}

// A request that has come is never cut off for a newcomer, even before the server has read it:
// the connection is not waiting for nothing. Each round, on a server of its own, races the
// newcomer's arrival against the server's first read of the upload.
TEST(PeerLimits, ARequestThatHasComeIsNeverCutOffForANewcomer) {
  ServerOptions options;
  options.max_connections = 2;
  options.token_reserve = 1;
  const std::string body = testing::multipart_body({{"file", "raced.png", photo("raced")}});
  for (int round = 0; round < 40; ++round) {
    ServerFixture fixture(options);
    RawPeer upload(fixture.server->port(), host(6, 0).c_str());
    ASSERT_TRUE(upload.send(upload_head(fixture.state, body.size()) + body.substr(0, 20)));
    RawPeer newcomer(fixture.server->port(), host(6, 1).c_str());
    ASSERT_TRUE(upload.send(body.substr(20)));
    const std::string answer = upload.receive_head(30s);
    ASSERT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << "round " << round << ": " << answer;
  }
}

// A body that keeps coming, one byte at a time, each well within the body deadline, is cut off
// once the time its declared length allows has passed.
TEST(PeerLimits, TricklingBodyIsCutOffWhenItsLengthIsDue) {
  ServerOptions options;
  options.body_deadline = 1s;
  options.body_bytes_per_second = 1000;
  ServerFixture fixture(options);
  const std::string body =
      testing::multipart_body({{"file", "trickle.png", photo(std::string(1800, 't'))}});
  RawPeer peer(fixture.server->port());
  ASSERT_TRUE(peer.send(upload_head(fixture.state, body.size()) + body.substr(0, 200)));
  std::size_t sent = 200;
  // Each wait for the server to close the connection is the trickle's pause between two bytes.
  while (sent < body.size() && !peer.closed_within(100ms)) {
    peer.send(body.substr(sent++, 1));
  }
  EXPECT_LT(sent, body.size()) << "cut off before the body was complete";
  const auto events = fixture.app.await_events(2);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].name, "file-upload-failed");
  EXPECT_EQ(events[1].payload["error"], "the phone took longer than the request's length allows");
  EXPECT_TRUE(fixture.saved_files().empty());
}

}  // namespace
}  // namespace velmora::http_server
