/*
 * Joins the command rows of the subsystems into one table, built on first use and kept from then
 * on, and passes the shell's calls to the dispatcher with it.
 */
#include "app/command_table.h"

#include <iterator>
#include <vector>

#include "app/dispatch.h"
#include "app/file_commands.h"
#include "app/handover.h"
#include "app/window_commands.h"
#include "http_server/commands.h"
#include "photo_db/commands.h"
#include "printing/commands.h"

namespace velmora::lib {
namespace {

void append(std::vector<Command>& table, std::vector<Command> rows) {
  table.insert(table.end(), std::make_move_iterator(rows.begin()),
               std::make_move_iterator(rows.end()));
}

// Each subsystem contributes its rows.
std::vector<Command> build_table() {
  std::vector<Command> table;
  // The dispatcher takes the first row whose name matches, so the order here would decide between
  // two rows of the same name.
  append(table, window_commands());
  append(table, {set_complete_command()});
  append(table, file_commands());
  append(table, photo_db::commands());
  append(table, printing::printing_commands());
  append(table, http_server::http_server_commands());
  return table;
}

}  // namespace

std::span<const Command> command_table() {
  // Running tasks hold references to handlers in this table, so it must never be changed or
  // rebuilt.
  static const std::vector<Command> table = build_table();
  return table;
}

bool invoke_handler(shell::App& app, shell::Call& call) {
  return dispatch(command_table(), app, call);
}

}  // namespace velmora::lib
