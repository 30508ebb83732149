/*
 * Checks in advance whether a print can work and stops at the first obstacle. check_print goes
 * from the name to the queue list, the opened device, its resolution, the paper and last the
 * profile, each step building on those before it.
 */
#include "printing/print_check.h"

#include <algorithm>

#include "color_management/profile_check.h"
#include "printing/paper_check.h"
#include "printing/printer_name.h"
#include "printing/spooler.h"

namespace velmora::printing {

std::optional<std::string> print_service_failure() {
  auto connection = spooler::Connection::open();
  if (connection) return std::nullopt;
  return std::move(connection).error();
}

core::Status check_print(const PrintSettings& settings) {
  // The trimmed name is used from here on, for the lookup, the device and the messages.
  const std::string name = trim_printer_name(settings.printer_name);
  if (name.empty()) return core::Err{std::string("Printer name is required")};
  const auto queues = spooler::list_queues();
  if (!queues) return core::Err{queues.error()};
  // The match is exact. Looking the name up first lets a missing printer be told apart from an
  // installed one that does not open.
  if (std::ranges::find(*queues, name, &spooler::Queue::name) == queues->end()) {
    return core::Err{"printer " + name + " is not installed; choose another printer"};
  }
  const spooler::Paper paper{settings.paper_width_mm, settings.paper_height_mm};
  const auto device = spooler::DeviceContext::open(name, paper);
  if (!device) return core::Err{"printer " + name + " cannot be opened"};
  if (device->dpi_x() <= 0 || device->dpi_y() <= 0) {
    return core::Err{"printer " + name + " does not report its resolution"};
  }
  if (auto refusal = paper_refusal(name, paper, *device)) return core::Err{std::move(*refusal)};
  // Without a profile there is nothing left to check and the settings pass.
  if (settings.printer_icc_path) {
    return color_management::check_printer_profile(*settings.printer_icc_path);
  }
  return {};
}

}  // namespace velmora::printing
