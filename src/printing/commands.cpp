#include "printing/commands.h"

#include "core/json_write.h"
#include "printing/print_check.h"
#include "printing/printer_cups.h"
#include "printing/printer_preferences.h"
#include "printing/printing_cross_platform.h"

namespace velmora::printing {
namespace {

using lib::AppHandle;
using lib::Arg;
using lib::Reply;

template <class T>
Reply reply_of(core::Result<T> result) {
  if (!result) return core::Err{std::move(result).error()};
  return core::json_write::write(*result);
}

Reply reply_of(core::Status status) {
  if (!status) return core::Err{std::move(status).error()};
  return nullptr;
}

}  // namespace

std::vector<lib::Command> printing_commands() {
  return {
      lib::async_command(
          "print_photo_cross_platform",
          [](std::string image, PrintSettings settings) -> runtime::Task<Reply> {
            co_return reply_of(print_photo_cross_platform(image, settings));
          },
          Arg<std::string>{"imageBase64"}, Arg<PrintSettings>{"settings"}),
      // Asked before a print is composed, so that a print that cannot work says so at once.
      lib::async_command(
          "check_print_cross_platform",
          [](PrintSettings settings) -> runtime::Task<Reply> {
            co_return reply_of(check_print(settings));
          },
          Arg<PrintSettings>{"settings"}),
      lib::sync_command("get_printers_cross_platform", [] { return reply_of(get_printers()); }),
      lib::sync_command(
          "get_printer_dpi_cross_platform",
          [](const std::string& name) { return reply_of(get_printer_dpi(name)); },
          Arg<std::string>{"printerName"}),
      lib::sync_command("get_default_printer_cross_platform",
                        [] { return reply_of(get_default_printer()); }),
      lib::sync_command(
          "is_printer_available_cross_platform",
          [](const std::string& name) { return reply_of(is_printer_available(name)); },
          Arg<std::string>{"printerName"}),
      lib::sync_command(
          "open_printer_settings",
          [](shell::App& app, const std::string& name) {
            return reply_of(open_printer_settings(app, name));
          },
          AppHandle{}, Arg<std::string>{"printerName"}),
  };
}

}  // namespace velmora::printing
