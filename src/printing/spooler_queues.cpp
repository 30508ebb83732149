/*
 * Turns the destinations CUPS reports into Queue records. A connection is opened first, the
 * destinations are fetched over it, and those without an instance name are converted from their
 * option strings. When none come back, the last CUPS status decides between an empty list and an
 * error.
 */
#include <cstring>

#include "printing/spooler.h"

namespace velmora::printing::spooler {
namespace {

std::string option(const cups_dest_t& dest, const char* name) {
  const char* value = cupsGetOption(name, dest.num_options, dest.options);
  return value != nullptr ? value : "";
}

Queue queue_of(const cups_dest_t& dest) {
  Queue queue;
  queue.name = dest.name;
  queue.is_default = dest.is_default != 0;
  const std::string state = option(dest, "printer-state");
  queue.state = state.empty() ? 0 : std::atoi(state.c_str());
  queue.reasons = option(dest, "printer-state-reasons");
  // A missing attribute counts as not accepting jobs.
  queue.accepting = option(dest, "printer-is-accepting-jobs") == "true";
  queue.make_and_model = option(dest, "printer-make-and-model");
  queue.device_uri = option(dest, "device-uri");
  queue.location = option(dest, "printer-location");
  queue.info = option(dest, "printer-info");
  return queue;
}

}  // namespace

core::Result<std::vector<Queue>> list_queues() {
  auto connection = Connection::open();
  if (!connection) return core::Err{std::move(connection).error()};
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(connection->http(), &dests);
  if (count == 0) {
    // The scheduler answers "not found" when it simply has no queue.
    const ipp_status_t status = cupsLastError();
    // A failed request also gives a count of zero, so only the status tells it from a system
    // without queues.
    if (status <= IPP_STATUS_OK_EVENTS_COMPLETE || status == IPP_STATUS_ERROR_NOT_FOUND) {
      return std::vector<Queue>{};
    }
    // The connection's own failure text takes precedence; the general CUPS message fills in when
    // that is empty.
    const std::string silence = connection->failure();
    return core::Err{silence.empty() ? std::string(cupsLastErrorString()) : silence};
  }
  std::vector<Queue> queues;
  for (int i = 0; i < count; ++i) {
    // Instances are the user's saved option sets of a queue, not queues of their own.
    if (dests[i].instance == nullptr) queues.push_back(queue_of(dests[i]));
  }
  cupsFreeDests(count, dests);
  return queues;
}

}  // namespace velmora::printing::spooler
