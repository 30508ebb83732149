/*
 * Serves one TCP connection: serve loops over requests, taking a head from read_head, choosing the
 * body's framing in body_of, passing both to the handler and writing its response. BodyReader
 * pulls body bytes through read_more only when the handler asks for them, and both work on
 * buffered_, so bytes read past one request stay there for the next. A single timer ends overlong
 * waits by closing the socket, which makes the pending operation fail and the loop end. Apart from
 * trusted_, the state has no lock and relies on the socket's executor, which is why stop posts its
 * work there.
 */
#include "http_server/connection.h"

#include <array>
#include <asio/buffer.hpp>
#include <asio/post.hpp>
#include <asio/read.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <cctype>
#include <charconv>

#include "http_server/limits.h"

namespace velmora::http_server {
namespace {

using runtime::Task;

constexpr std::string_view END_OF_HEAD = "\r\n\r\n";
constexpr std::string_view CONTINUE = "HTTP/1.1 100 Continue\r\n\r\n";
constexpr std::size_t READ_PIECE = 65536;
// After an answer that leaves a body unread, what the peer still sends is read and dropped for a
// moment, so that closing does not reset the connection before the peer has read the answer.
constexpr auto LINGER = std::chrono::seconds(1);

// The whole text must be digits: "12a" stops short of the end, "-1" does not parse and a value
// beyond 64 bits overflows, and all of these give nothing.
std::optional<std::uint64_t> decimal(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Matches the single coding "chunked" in any case; a list such as "gzip, chunked" differs in size
// and is refused.
bool is_chunked(std::string_view transfer_encoding) {
  constexpr std::string_view CHUNKED = "chunked";
  return transfer_encoding.size() == CHUNKED.size() &&
         std::equal(CHUNKED.begin(), CHUNKED.end(), transfer_encoding.begin(), [](char a, char b) {
           return a == std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

// A body of no or zero length is finished from the start, so the connection can be kept even if
// the handler reads nothing.
BodyReader::BodyReader(Connection& connection, Framing framing, std::uint64_t length,
                       bool expects_continue)
    : connection_(connection),
      framing_(framing),
      declared_length_(length),
      remaining_(length),
      expects_continue_(expects_continue),
      finished_(framing == Framing::none || (framing == Framing::length && length == 0)) {}

Task<core::Result<std::string_view>> BodyReader::next() {
  core::Result<std::string_view> piece = std::string_view{};
  if (finished_) co_return piece;
  if (expects_continue_) {
    // Cleared before the write, so the peer is invited to send once at most, and only if the
    // handler asks for the body.
    expects_continue_ = false;
    const bool sent = co_await connection_.write(CONTINUE, {});
    if (!sent) co_return core::Err{connection_.failure_reason()};
  }
  if (framing_ == Framing::length) {
    piece = co_await next_of_length();
  } else {
    piece = co_await next_chunked();
  }
  co_return piece;
}

Task<core::Result<std::string_view>> BodyReader::next_of_length() {
  auto& buffered = connection_.buffered_;
  if (buffered.empty() && !co_await connection_.read_more(READ_PIECE)) {
    co_return core::Err{connection_.failure_reason()};
  }
  // The buffer may already hold the next request: with 10 bytes remaining and 14 buffered, 10 are
  // taken and 4 stay for read_head.
  const auto length =
      static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, buffered.size()));
  piece_.assign(buffered, 0, length);
  buffered.erase(0, length);
  remaining_ -= length;
  finished_ = remaining_ == 0;
  co_return counted(piece_);
}

Task<core::Result<std::string_view>> BodyReader::next_chunked() {
  auto& buffered = connection_.buffered_;
  piece_.clear();
  // Buffered bytes may hold framing and no data. An empty piece would tell the caller that the
  // body has ended, so the loop goes on until there is data or the real end.
  while (piece_.empty() && !finished_) {
    if (buffered.empty() && !co_await connection_.read_more(READ_PIECE)) {
      co_return core::Err{connection_.failure_reason()};
    }
    std::size_t used = 0;
    const auto outcome =
        decoder_.feed(buffered, used, [this](std::string_view data) { piece_.append(data); });
    buffered.erase(0, used);
    if (outcome == ChunkedDecoder::Outcome::malformed) {
      co_return core::Err{std::string("the chunked request body is malformed")};
    }
    finished_ = outcome == ChunkedDecoder::Outcome::end;
    if (piece_.size() + total_ > MAX_REQUEST_BODY_SIZE) break;
  }
  co_return counted(piece_);
}

// Both framings pass through here; a total exactly at the limit is still accepted.
core::Result<std::string_view> BodyReader::counted(std::string_view piece) {
  total_ += piece.size();
  if (total_ > MAX_REQUEST_BODY_SIZE) {
    return core::Err{"request body larger than " + std::to_string(MAX_REQUEST_BODY_SIZE) +
                     " bytes"};
  }
  return piece;
}

Connection::Connection(asio::ip::tcp::socket socket, Handler handler, Trust trust,
                       ConnectionLimits limits)
    : socket_(std::move(socket)),
      timer_(socket_.get_executor()),
      handler_(std::move(handler)),
      trust_(std::move(trust)),
      limits_(limits) {}

void Connection::stop() {
  // The captured pointer keeps the connection alive until the posted work has run.
  asio::post(socket_.get_executor(), [self = shared_from_this()] {
    self->stopped_ = true;
    self->disarm();
    std::error_code ignored;  // an already closed socket changes nothing
    self->socket_.close(ignored);
  });
}

Task<bool> Connection::give_way() {
  if (stopped_ || !socket_.is_open()) co_return true;
  std::error_code error;
  const bool unread = socket_.available(error) > 0 || error;
  // Only bytes still in the socket count as unread; part of a head already moved to buffered_ does
  // not keep the place.
  if (trusted_ || !awaiting_head_ || unread) co_return false;
  stopped_ = true;
  disarm();
  socket_.close(error);
  co_return true;
}

// A deadline that expires at the moment it is replaced or lifted may already be on its way to run:
// its generation tells it apart from the current one.
void Connection::arm(std::chrono::steady_clock::duration deadline) {
  const std::uint64_t generation = ++deadline_generation_;
  timer_.expires_after(deadline);
  // The weak pointer keeps a pending deadline from prolonging the connection's life.
  timer_.async_wait([weak = weak_from_this(), generation](std::error_code error) {
    const auto self = weak.lock();
    if (error || !self || self->deadline_generation_ != generation) return;
    self->timed_out_ = true;
    std::error_code ignored;
    self->socket_.close(ignored);
  });
}

void Connection::disarm() {
  ++deadline_generation_;
  timer_.cancel();
}

// A stop takes precedence over a timeout, and body_running_late_ tells which of the two body
// limits ended the wait.
std::string Connection::failure_reason() const {
  if (stopped_) return std::string(SERVER_STOPPED);
  if (timed_out_ && body_running_late_) {
    return "the phone took longer than the request's length allows";
  }
  if (timed_out_) return "the phone sent nothing for too long";
  return "the connection ended before the request was complete";
}

// Appends what the peer sends next to the buffered bytes.
Task<bool> Connection::receive(std::size_t at_most) {
  if (!socket_.is_open()) co_return false;
  const std::size_t before = buffered_.size();
  buffered_.resize(before + at_most);
  std::error_code error;
  const std::size_t got =
      co_await socket_.async_read_some(asio::buffer(buffered_.data() + before, at_most),
                                       asio::redirect_error(asio::use_awaitable, error));
  // Cuts the buffer back to what arrived; otherwise the zero bytes added by the first resize would
  // be taken for input.
  buffered_.resize(before + got);
  co_return !error;
}

// Waits until the peer's next bytes are in the socket, leaving them there: while it waits, a
// request that has come is told apart from none by what the socket holds unread.
Task<bool> Connection::head_bytes_come() {
  std::error_code error;
  awaiting_head_ = true;
  co_await socket_.async_wait(asio::ip::tcp::socket::wait_read,
                              asio::redirect_error(asio::use_awaitable, error));
  awaiting_head_ = false;
  co_return !error;
}

// The deadlines only run while the peer is waited for, never while the handler works: each wait
// ends within the body deadline, and all of them by the time the body is due.
Task<bool> Connection::read_more(std::size_t at_most) {
  // With a body deadline of 30 s and 12 s left until the body is due, the wait is 12 s and counts
  // as running late. A due time already past gives a wait of zero.
  const auto left = body_due_ - std::chrono::steady_clock::now();
  body_running_late_ = left < limits_.body_deadline;
  arm(std::max(std::chrono::steady_clock::duration::zero(), std::min(limits_.body_deadline, left)));
  const bool received = co_await receive(at_most);
  disarm();
  co_return received;
}

Task<bool> Connection::write(std::string_view head, std::string_view body) {
  std::error_code error;
  if (!socket_.is_open()) co_return false;
  // One deadline covers the whole write, head and body together, and is not renewed as parts of it
  // go out.
  arm(limits_.body_deadline);
  const std::array buffers{asio::buffer(head.data(), head.size()),
                           asio::buffer(body.data(), body.size())};
  co_await asio::async_write(socket_, buffers, asio::redirect_error(asio::use_awaitable, error));
  disarm();
  co_return !error;
}

// The head of the next request within the head deadline, which also bounds how long a connection
// may stay idle between requests. Nothing when the peer left, fell silent or sent no HTTP head.
Task<std::optional<Request>> Connection::read_head() {
  // Armed once for the whole head, so a peer sending byte by byte gains no time.
  arm(limits_.head_deadline);
  std::size_t searched = 0;
  for (;;) {
    const auto end = buffered_.find(END_OF_HEAD, searched);
    if (end != std::string::npos) {
      disarm();
      auto request = parse_request_head(std::string_view(buffered_).substr(0, end));
      buffered_.erase(0, end + END_OF_HEAD.size());
      if (request) co_return std::move(*request);
      co_await answer_and_close(request.error());
      co_return std::nullopt;
    }
    // Checked only when no end of head was found, since the buffer may also hold body bytes or
    // further requests.
    if (buffered_.size() > MAX_REQUEST_HEAD_SIZE) {
      co_await answer_and_close(431);
      co_return std::nullopt;
    }
    // The end mark may be split between two reads, so the last four bytes are searched again:
    // after 100 bytes the search resumes at 96.
    searched = buffered_.size() < END_OF_HEAD.size() ? 0 : buffered_.size() - END_OF_HEAD.size();
    if (!co_await head_bytes_come() || !co_await receive(4096)) co_return std::nullopt;
  }
}

// For 10,000,000 declared bytes at 1,000,000 per second and a body deadline of 30 s, the body is
// due in 60 + 10 = 70 s. The rate is a divisor and must not be zero.
void Connection::start_body_clock(std::uint64_t declared_length) {
  const auto allowed = std::chrono::seconds(declared_length / limits_.body_bytes_per_second);
  body_due_ = std::chrono::steady_clock::now() + 2 * limits_.body_deadline + allowed;
}

core::Result<BodyReader, int> Connection::body_of(const Request& request) {
  const bool expects_continue = request.header("expect") == "100-continue";
  if (const auto encoding = request.header("transfer-encoding")) {
    // A request with both a transfer coding and a content length states its end in two ways, so it
    // is refused rather than choosing one.
    if (!is_chunked(*encoding) || request.header("content-length")) return core::Err{501};
    start_body_clock(MAX_REQUEST_BODY_SIZE);
    return BodyReader(*this, BodyReader::Framing::chunked, 0, expects_continue);
  }
  const auto length_text = request.header("content-length");
  if (!length_text) return BodyReader(*this, BodyReader::Framing::none, 0, false);
  const auto length = decimal(*length_text);
  if (!length) return core::Err{400};
  if (*length > MAX_REQUEST_BODY_SIZE) return core::Err{413};
  start_body_clock(*length);
  return BodyReader(*this, BodyReader::Framing::length, *length, expects_continue);
}

// Leaves the socket open; the caller must then leave the loop in serve, which closes it.
Task<void> Connection::answer_and_close(int status) {
  const std::string head = response_head(Response::empty(status), false);
  if (co_await write(head, {})) co_await linger();
}

Task<void> Connection::linger() {
  std::error_code ignored;
  socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
  // Armed once for the whole loop, so a peer that keeps sending cannot extend it.
  arm(LINGER);
  while (co_await receive(READ_PIECE)) buffered_.clear();
}

Task<void> Connection::serve() {
  for (;;) {
    auto request = co_await read_head();
    if (!request) break;
    // Set anew for each request, before the handler runs, so give_way judges by the latest
    // request.
    trusted_ = trust_(*request);
    auto body = body_of(*request);
    if (!body) {
      co_await answer_and_close(body.error());
      break;
    }
    const Response response = co_await handler_(*request, *body);
    // Unread body bytes would be parsed as the next request's head, so the connection is kept only
    // after a finished body.
    const bool keep_alive = request->keeps_alive() && body->finished() && !stopped_;
    // Named, as every argument of a call inside `co_await` that owns memory (see run_blocking).
    const std::string head = response_head(response, keep_alive);
    // For HEAD only the content is withheld; the head is still built from the full response.
    const std::string_view content =
        request->method == "HEAD" ? std::string_view() : std::string_view(response.body);
    if (!co_await write(head, content)) break;
    if (!keep_alive) {
      if (!body->finished()) co_await linger();
      break;
    }
  }
  // read_head can return with its deadline still armed.
  disarm();
  std::error_code ignored;
  socket_.close(ignored);
}

}  // namespace velmora::http_server
