/*
 * Answers the printer queries from the scheduler's queues. get_printers builds the list anew on
 * each call, and the default printer and availability queries search that list, so they share its
 * order, its status texts and its errors. The resolution query skips the list and opens the device
 * by name.
 */
#include "printing/printer_cups.h"

#include <algorithm>

#include "printing/printer_name.h"
#include "printing/printer_status.h"
#include "printing/spooler.h"

namespace velmora::printing {

core::Result<std::vector<PrinterInfo>> get_printers() {
  auto queues = spooler::list_queues();
  if (!queues) return core::Err{"Failed to enumerate printers: " + queues.error()};
  std::vector<PrinterInfo> printers;
  printers.reserve(queues->size());
  for (const auto& queue : *queues) {
    // Filled by position, so the order must follow PrinterInfo's members. Most are strings, and
    // two swapped ones would still compile: make_and_model lands in driver_name, device_uri in
    // port_name.
    printers.push_back(
        {queue.name, printer_status_text(queue.state, queue.reasons, queue.accepting),
         queue.is_default, queue.make_and_model, queue.device_uri, queue.location, queue.info});
  }
  return printers;
}

core::Result<std::optional<PrinterInfo>> get_default_printer() {
  auto printers = get_printers();
  if (!printers) return core::Err{std::move(printers).error()};
  const auto found = std::ranges::find_if(*printers, &PrinterInfo::is_default);
  // No default printer is a success with an empty value, not an error.
  if (found == printers->end()) return std::optional<PrinterInfo>{};
  return std::optional<PrinterInfo>{*found};
}

core::Result<bool> is_printer_available(const std::string& name) {
  auto printers = get_printers();
  if (!printers) return core::Err{std::move(printers).error()};
  const auto found = std::ranges::find(*printers, name, &PrinterInfo::name);
  // An unknown name gives false, not an error. The literal has to match the wording of
  // printer_status_text exactly.
  return found != printers->end() && found->status == "Ready";
}

core::Result<std::array<std::int32_t, 2>> get_printer_dpi(const std::string& name) {
  // Trimming serves only to detect a blank name.
  if (trim_white_space(name).empty()) return core::Err{std::string("Printer name is required")};
  // The name as given: a name with blanks around it is no queue's name.
  const auto device = spooler::DeviceContext::open(name, std::nullopt);
  if (!device) return core::Err{std::string("Failed to create printer device context")};
  // Both axes must be positive, so a successful reply never holds a zero resolution.
  if (device->dpi_x() <= 0 || device->dpi_y() <= 0) {
    return core::Err{std::string("Failed to get printer DPI")};
  }
  return std::array<std::int32_t, 2>{device->dpi_x(), device->dpi_y()};
}

}  // namespace velmora::printing
