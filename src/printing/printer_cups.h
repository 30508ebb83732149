#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/record.h"
#include "core/result.h"

namespace velmora::printing {

// One installed printer (a queue of the local scheduler); texts the scheduler does not give are
// empty.
struct PrinterInfo {
  std::string name;
  std::string status;
  bool is_default = false;
  std::string driver_name;
  std::string port_name;
  std::string location;
  std::string comment;

  static constexpr std::string_view record_name = "PrinterInfo";
  static constexpr auto fields() {
    using core::field;
    using P = PrinterInfo;
    return std::tuple{field("name", &P::name),
                      field("status", &P::status),
                      field("is_default", &P::is_default),
                      field("driver_name", &P::driver_name),
                      field("port_name", &P::port_name),
                      field("location", &P::location),
                      field("comment", &P::comment)};
  }
};

// The installed printers in the scheduler's order; none installed is an empty list.
core::Result<std::vector<PrinterInfo>> get_printers();

// The default printer, or nothing when there is none.
core::Result<std::optional<PrinterInfo>> get_default_printer();

// True when the first printer of exactly that name is "Ready".
core::Result<bool> is_printer_available(const std::string& name);

// The resolution [x, y] in dots per inch of the printer of exactly that name.
core::Result<std::array<std::int32_t, 2>> get_printer_dpi(const std::string& name);

}  // namespace velmora::printing
