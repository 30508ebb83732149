#include "app/command_table.h"

#include <vector>

#include "app/dispatch.h"
#include "http_server/commands.h"
#include "printing/commands.h"

namespace velmora::lib {
namespace {

void append(std::vector<Command>& table, std::vector<Command> rows) {
  table.insert(table.end(), std::make_move_iterator(rows.begin()),
               std::make_move_iterator(rows.end()));
}

}  // namespace

std::span<const Command> command_table() {
  // Each subsystem contributes its rows as it is built.
  static const std::vector<Command> table = [] {
    std::vector<Command> rows;
    append(rows, printing::printing_commands());
    append(rows, http_server::http_server_commands());
    return rows;
  }();
  return table;
}

bool invoke_handler(shell::App& app, shell::Call& call) {
  return dispatch(command_table(), app, call);
}

}  // namespace velmora::lib
