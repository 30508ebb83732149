/*
 * Builds the table that ties command names to the printing functions and turns each outcome into a
 * reply. A function's result goes through reply_of, which passes an error text on unchanged or
 * writes the value as JSON. The check and the printer queries are packed into closures and handed
 * to ask_scheduler, while the print is called directly from its own coroutine and the settings
 * launcher is a synchronous command.
 */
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

// For functions that return no value: success becomes a null reply, so the caller learns only that
// nothing failed.
Reply reply_of(core::Status status) {
  if (!status) return core::Err{std::move(status).error()};
  return nullptr;
}

// A printer query asks the scheduler on the pool for blocking work: however long the scheduler
// takes, up to its bound, neither the window nor a worker of the runtime waits for it.
template <class F>
runtime::Task<Reply> ask_scheduler(F query) {
  // `query` is taken by value, so it lives in the coroutine frame and is still there if the task
  // resumes after the command's lambda has returned.
  co_return co_await runtime::run_blocking(std::move(query));
}

}  // namespace

std::vector<lib::Command> printing_commands() {
  return {
      lib::async_command(
          "print_photo_cross_platform",
          [](std::string image, PrintSettings settings) -> runtime::Task<Reply> {
            // Both parameters are by value, so the frame of this coroutine owns them for the whole
            // print, whatever becomes of the arguments it was called with.
            co_return reply_of(print_photo_cross_platform(image, settings));
          },
          Arg<std::string>{"imageBase64"}, Arg<PrintSettings>{"settings"}),
      // Asked before a print is composed, so that a print that cannot work says so at once.
      lib::async_command(
          "check_print_cross_platform",
          [](PrintSettings settings) {
            // This lambda is no coroutine: its parameter ends when it returns the task, perhaps
            // before the check has run. The settings therefore move into the closure; a captured
            // reference would dangle. The queries by name below do the same.
            auto query = [settings = std::move(settings)] {
              return reply_of(check_print(settings));
            };
            return ask_scheduler(std::move(query));
          },
          Arg<PrintSettings>{"settings"}),
      lib::async_command("get_printers_cross_platform",
                         [] {
                           auto query = [] { return reply_of(get_printers()); };
                           return ask_scheduler(std::move(query));
                         }),
      lib::async_command(
          "get_printer_dpi_cross_platform",
          [](std::string name) {
            auto query = [name = std::move(name)] { return reply_of(get_printer_dpi(name)); };
            return ask_scheduler(std::move(query));
          },
          Arg<std::string>{"printerName"}),
      lib::async_command("get_default_printer_cross_platform",
                         [] {
                           auto query = [] { return reply_of(get_default_printer()); };
                           return ask_scheduler(std::move(query));
                         }),
      lib::async_command(
          "is_printer_available_cross_platform",
          [](std::string name) {
            auto query = [name = std::move(name)] { return reply_of(is_printer_available(name)); };
            return ask_scheduler(std::move(query));
          },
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
