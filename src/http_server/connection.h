#pragma once

#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "http_server/chunked_decoder.h"
#include "http_server/http_message.h"
#include "runtime/runtime.h"

namespace velmora::http_server {

struct ConnectionLimits {
  std::chrono::steady_clock::duration head_deadline;  // for a whole request head
  std::chrono::steady_clock::duration body_deadline;  // between two pieces of a body
  // A whole body may take twice the body deadline and one second more for every this many bytes
  // it declares (a chunked body: the request-body limit).
  std::uint64_t body_bytes_per_second;
};

// Whether a request carries what makes its connection one of the server's own peers.
using Trust = std::function<bool(const Request&)>;

class Connection;

// The body of the request being served, read from the connection as the handler asks for it.
class BodyReader {
 public:
  enum class Framing { none, length, chunked };

  BodyReader(Connection& connection, Framing framing, std::uint64_t length, bool expects_continue);

  // The next piece of the body, empty at its end; the view lasts until the next call. The error
  // is a one-line reason: the peer went away or fell silent, the body broke its framing or grew
  // beyond the request-body limit, or the server was stopped.
  runtime::Task<core::Result<std::string_view>> next();
  bool finished() const { return finished_; }
  // The length the head declared; 0 for a chunked body, whose length is not known.
  std::uint64_t declared_length() const { return declared_length_; }

 private:
  runtime::Task<core::Result<std::string_view>> next_of_length();
  runtime::Task<core::Result<std::string_view>> next_chunked();
  core::Result<std::string_view> counted(std::string_view piece);

  Connection& connection_;
  Framing framing_;
  std::uint64_t declared_length_;
  std::uint64_t remaining_;
  bool expects_continue_;
  bool finished_;
  std::uint64_t total_ = 0;
  std::string piece_;
  ChunkedDecoder decoder_;
};

using Handler = std::function<runtime::Task<Response>(const Request&, BodyReader&)>;

// One accepted connection, served as one task on its own strand: requests are read one after the
// other, each head within the head deadline and each body with progress within the body deadline
// and whole within the time its length allows; a peer that misses one is cut off. No thread waits
// for the peer meanwhile.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(asio::ip::tcp::socket socket, Handler handler, Trust trust, ConnectionLimits limits);

  runtime::Task<void> serve();
  asio::ip::tcp::socket::executor_type executor() { return socket_.get_executor(); }
  // Ends the connection at once, whatever it is doing; safe from any thread.
  void stop();
  // Ends the connection to make room for another if it waits for nothing: it has shown no token,
  // and it waits for a request of which no more has come, not even into the socket unread. A
  // connection not yet waiting has not had its turn to read and keeps its place. True when the
  // connection ends, or was ending already. Runs on the connection's strand.
  runtime::Task<bool> give_way();
  // Safe from any thread.
  bool trusted() const { return trusted_; }

 private:
  friend class BodyReader;

  runtime::Task<std::optional<Request>> read_head();
  runtime::Task<bool> receive(std::size_t at_most);
  runtime::Task<bool> head_bytes_come();
  // `receive` within the body deadline.
  runtime::Task<bool> read_more(std::size_t at_most);
  runtime::Task<bool> write(std::string_view head, std::string_view body);
  runtime::Task<void> answer_and_close(int status);
  runtime::Task<void> linger();
  core::Result<BodyReader, int> body_of(const Request& request);
  void start_body_clock(std::uint64_t declared_length);
  std::string failure_reason() const;
  // Cuts the connection off unless disarmed or armed again within `deadline`.
  void arm(std::chrono::steady_clock::duration deadline);
  void disarm();

  asio::ip::tcp::socket socket_;
  asio::steady_timer timer_;
  Handler handler_;
  Trust trust_;
  ConnectionLimits limits_;
  std::chrono::steady_clock::time_point body_due_ = std::chrono::steady_clock::time_point::max();
  bool body_running_late_ = false;  // the wait for the peer ends when the body is due
  std::atomic<bool> trusted_ = false;
  bool awaiting_head_ = false;  // in `head_bytes_come`
  std::string buffered_;        // read from the peer and not yet used
  std::uint64_t deadline_generation_ = 0;
  bool timed_out_ = false;
  bool stopped_ = false;
};

}  // namespace velmora::http_server
