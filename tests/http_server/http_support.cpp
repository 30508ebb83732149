/*
 * Gives the HTTP tests their form bodies, a running server and a raw socket peer. ServerFixture
 * starts a server over its own FakeApp and AppState, and post_form sends it what multipart_body
 * builds, with the token taken from that state. RawPeer works below the client library: its
 * reading methods turn a patience into one fixed deadline and share receive_before, which tells a
 * timeout from a closed connection.
 */
#include "http_support.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>

namespace velmora::http_server::testing {

// Writes names and contents as they are, without escaping, so a test can send a quote inside a
// name. A content must not hold the boundary line itself. No parts at all give just the closing
// delimiter.
std::string multipart_body(const std::vector<FormPart>& parts) {
  std::string body;
  for (const auto& part : parts) {
    body += std::string("--") + BOUNDARY + "\r\nContent-Disposition: form-data; name=\"" +
            part.name + "\"";
    if (part.filename) body += "; filename=\"" + *part.filename + "\"";
    body += "\r\nContent-Type: application/octet-stream\r\n\r\n";
    body += part.content;
    // This line break belongs to the delimiter that follows, not to the content.
    body += "\r\n";
  }
  body += std::string("--") + BOUNDARY + "--\r\n";
  return body;
}

std::string multipart_type() { return std::string("multipart/form-data; boundary=") + BOUNDARY; }

// A whole 2 × 2 RGB PNG file, 73 bytes.
const std::string& tiny_png() {
  // Decoded once, on first use; the returned reference stays valid for later calls.
  static const std::string png = [] {
    constexpr std::string_view HEX =
        "89504e470d0a1a0a0000000d4948445200000002000000020802000000fdd49a73000000104944415478da"
        "6338916204440c100a0028ae0579aae088610000000049454e44ae426082";
    std::string bytes;
    for (std::size_t i = 0; i < HEX.size(); i += 2) {
      bytes.push_back(static_cast<char>(std::stoi(std::string(HEX.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
  }();
  return png;
}

std::string photo(std::string_view rest) { return tiny_png() + std::string(rest); }

std::string upload_target(const AppState& state) { return "/upload?token=" + state.access_token; }
std::string list_target(const AppState& state) {
  return "/api/uploaded-files?token=" + state.access_token;
}

// Below the system's range for outgoing connections, so that no client socket of a test running
// beside takes it between the look and the server's bind; picked at random among the free.
std::uint16_t free_port() {
  static std::mt19937 pick(std::random_device{}());
  std::uniform_int_distribution<int> ports(20000, 32000);
  for (;;) {
    const auto port = static_cast<std::uint16_t>(ports(pick));
    // Tries the port by binding it on all interfaces, as the server does, so a holder on a single
    // address counts too. The socket never listens and is closed at once, leaving the port to the
    // caller.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    if (free) return port;
  }
}

// Port 0 lets the system choose; client reads the choice back from the server. The members are
// built in the order app, state, server, since each needs the one before.
ServerFixture::ServerFixture(ServerOptions options)
    : state(AppState::create(app, app.root() / "data" / "upload").value()),
      server(RunningServer::start(state, 0, options).value()) {}

// Runs before the members are destroyed, so app and state still exist while the server winds down.
ServerFixture::~ServerFixture() {
  server->close();
  server->wait();
}

httplib::Client ServerFixture::client() const {
  // The client library writes without MSG_NOSIGNAL: a server that answers "busy" and hangs up
  // while a form is still being sent must fail that request, not end the test with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  httplib::Client client("127.0.0.1", server->port());
  // Seconds: a server that stalls fails the request instead of hanging the test.
  client.set_read_timeout(30);
  client.set_write_timeout(30);
  return client;
}

httplib::Result ServerFixture::post_form(const std::vector<FormPart>& parts) {
  return client().Post(upload_target(state), multipart_body(parts), multipart_type());
}

std::vector<std::filesystem::path> ServerFixture::saved_files() const {
  std::vector<std::filesystem::path> files;
  // With an error code a missing folder gives an empty list instead of an exception.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(state.upload_dir, error)) {
    files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes the result comparable.
  std::sort(files.begin(), files.end());
  return files;
}

// A file that cannot be opened reads as an empty string.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

RawPeer::RawPeer(std::uint16_t port, const char* from)
    : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in source{};
  source.sin_family = AF_INET;
  EXPECT_EQ(::inet_pton(AF_INET, from, &source.sin_addr), 1) << from;
  // Binding before connecting fixes the address the server sees as its peer. The source port stays
  // 0, so the system picks one.
  EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source), 0) << from;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
}

RawPeer::~RawPeer() { close(); }

void RawPeer::close() {
  if (fd_ >= 0) ::close(fd_);
  // Makes a second close, such as the destructor's, do nothing.
  fd_ = -1;
}

bool RawPeer::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished
    // peer into a false result instead of SIGPIPE.
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

namespace {

// What recv gives for `fd` once it has something before `until` (0 when the peer closed, below
// 0 on an error); nothing when the time ran out first.
std::optional<ssize_t> receive_before(int fd, std::chrono::steady_clock::time_point until,
                                      char* buffer, std::size_t size) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      until - std::chrono::steady_clock::now());
  pollfd poll_fd{fd, POLLIN, 0};
  // A negative timeout would make poll wait forever, so a passed deadline is caught first. Less
  // than a millisecond left rounds to 0 and counts as passed.
  if (left.count() <= 0 || ::poll(&poll_fd, 1, static_cast<int>(left.count())) <= 0) {
    return std::nullopt;
  }
  return ::recv(fd, buffer, size, 0);
}

}  // namespace

std::string RawPeer::receive_all(std::chrono::milliseconds patience) {
  const auto until = std::chrono::steady_clock::now() + patience;
  std::string received;
  char buffer[4096];
  for (;;) {
    const auto got = receive_before(fd_, until, buffer, sizeof buffer);
    // A timeout, a close and an error all end the reading alike; closed_within is the method that
    // tells them apart.
    if (!got || *got <= 0) break;
    received.append(buffer, static_cast<std::size_t>(*got));
  }
  return received;
}

bool RawPeer::closed_within(std::chrono::milliseconds patience) {
  const auto until = std::chrono::steady_clock::now() + patience;
  char buffer[4096];
  for (;;) {
    const auto got = receive_before(fd_, until, buffer, sizeof buffer);
    if (!got) return false;
    // A reset counts as closed too. Data that comes first is read and dropped, because the close
    // shows only after it.
    if (*got <= 0) return true;
  }
}

std::string RawPeer::receive_head(std::chrono::milliseconds patience) {
  const auto until = std::chrono::steady_clock::now() + patience;
  std::string received;
  char buffer[256];
  // Searches all that was received, so a blank line split between two reads is found. The result
  // may also hold the first bytes of the body.
  while (received.find("\r\n\r\n") == std::string::npos) {
    const auto got = receive_before(fd_, until, buffer, sizeof buffer);
    if (!got || *got <= 0) break;
    received.append(buffer, static_cast<std::size_t>(*got));
  }
  return received;
}

bool RawPeer::is_served(std::chrono::milliseconds patience) {
  if (!send("GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n")) return false;
  const std::string head = receive_head(patience);
  // A head cut off by the deadline does not count, even if its status line arrived.
  return head.find("\r\n\r\n") != std::string::npos && head.starts_with("HTTP/1.1 404 ");
}

}  // namespace velmora::http_server::testing
