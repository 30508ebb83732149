#include "printing/spooler.h"

namespace velmora::printing::spooler {
namespace {

std::string seconds_text(std::chrono::milliseconds duration) {
  return std::to_string(duration.count() / 1000) + " s";
}

}  // namespace

core::Result<Connection> Connection::open() {
  Connection connection;
  connection.http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                  static_cast<int>(CONNECT_TIMEOUT.count()), nullptr);
  // libcups closes its socket before returning, so errno then says nothing of the cause; where it
  // looked is what the user can act on.
  if (connection.http_ == nullptr) {
    return core::Err{"the print service is not reachable (nothing answers at " +
                     std::string(cupsServer()) + ")"};
  }
  httpSetTimeout(connection.http_, std::chrono::duration<double>(ANSWER_TIMEOUT).count(),
                 &Connection::on_silence, &connection);
  // The smallest question there is; "no default printer" is an answer too.
  ippDelete(cupsDoRequest(connection.http_, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/"));
  if (connection.timed_out_) return core::Err{connection.failure()};
  const ipp_status_t status = cupsLastError();
  if (status > IPP_STATUS_OK_EVENTS_COMPLETE && status != IPP_STATUS_ERROR_NOT_FOUND) {
    return core::Err{"the print service is not reachable (" + std::string(cupsLastErrorString()) +
                     ")"};
  }
  return connection;
}

Connection::Connection(Connection&& other) noexcept
    : http_(std::exchange(other.http_, nullptr)), timed_out_(other.timed_out_) {
  // The silence callback knows its connection by address.
  if (http_ != nullptr) {
    httpSetTimeout(http_, std::chrono::duration<double>(ANSWER_TIMEOUT).count(),
                   &Connection::on_silence, this);
  }
}

Connection::~Connection() {
  if (http_ != nullptr) httpClose(http_);
}

std::string Connection::failure() const {
  if (!timed_out_) return "";
  return "the print service did not answer within " + seconds_text(ANSWER_TIMEOUT);
}

// Called when a wait for the scheduler has lasted ANSWER_TIMEOUT; 0 gives the request up.
int Connection::on_silence(http_t*, void* self) {
  static_cast<Connection*>(self)->timed_out_ = true;
  return 0;
}

}  // namespace velmora::printing::spooler
