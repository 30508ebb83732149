#include "app/command_table.h"

#include <vector>

#include "app/dispatch.h"
#include "http_server/commands.h"

namespace velmora::lib {

std::span<const Command> command_table() {
  // Each subsystem contributes its rows as it is built.
  static const std::vector<Command> table = [] {
    std::vector<Command> rows;
    for (auto& row : http_server::http_server_commands()) rows.push_back(std::move(row));
    return rows;
  }();
  return table;
}

bool invoke_handler(shell::App& app, shell::Call& call) {
  return dispatch(command_table(), app, call);
}

}  // namespace velmora::lib
