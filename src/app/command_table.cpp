#include "app/command_table.h"

#include <vector>

#include "app/dispatch.h"
#include "app/file_commands.h"
#include "app/handover.h"
#include "app/window_commands.h"

namespace velmora::lib {

std::span<const Command> command_table() {
  // Each subsystem contributes its rows as it is built.
  static const std::vector<Command> table = [] {
    std::vector<Command> rows;
    const auto append = [&rows](std::vector<Command> more) {
      rows.insert(rows.end(), std::make_move_iterator(more.begin()),
                  std::make_move_iterator(more.end()));
    };
    append(window_commands());
    append({set_complete_command()});
    append(file_commands());
    return rows;
  }();
  return table;
}

bool invoke_handler(shell::App& app, shell::Call& call) {
  return dispatch(command_table(), app, call);
}

}  // namespace velmora::lib
