#include "http_support.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace velmora::http_server::testing {

std::string multipart_body(const std::vector<FormPart>& parts) {
  std::string body;
  for (const auto& part : parts) {
    body += std::string("--") + BOUNDARY + "\r\nContent-Disposition: form-data; name=\"" +
            part.name + "\"";
    if (part.filename) body += "; filename=\"" + *part.filename + "\"";
    body += "\r\nContent-Type: application/octet-stream\r\n\r\n";
    body += part.content;
    body += "\r\n";
  }
  body += std::string("--") + BOUNDARY + "--\r\n";
  return body;
}

std::string multipart_type() { return std::string("multipart/form-data; boundary=") + BOUNDARY; }

std::uint16_t free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

ServerFixture::ServerFixture()
    : state(AppState::create(app, app.root() / "data" / "upload")),
      server(RunningServer::start(state, 0).value()) {}

ServerFixture::~ServerFixture() {
  server->close();
  server->wait();
}

httplib::Client ServerFixture::client() const {
  httplib::Client client("127.0.0.1", server->port());
  client.set_read_timeout(30);
  client.set_write_timeout(30);
  return client;
}

httplib::Result ServerFixture::post_form(const std::vector<FormPart>& parts) {
  return client().Post("/upload", multipart_body(parts), multipart_type());
}

std::vector<std::filesystem::path> ServerFixture::saved_files() const {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(state.upload_dir, error)) {
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace velmora::http_server::testing
