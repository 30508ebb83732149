#include "app/command_table.h"

#include <vector>

#include "app/dispatch.h"
#include "photo_db/commands.h"

namespace velmora::lib {

namespace {

// Each subsystem contributes its rows as it is built.
std::vector<Command> build_table() {
  std::vector<Command> table;
  for (auto& row : photo_db::commands()) table.push_back(std::move(row));
  return table;
}

}  // namespace

std::span<const Command> command_table() {
  static const std::vector<Command> table = build_table();
  return table;
}

bool invoke_handler(shell::App& app, shell::Call& call) {
  return dispatch(command_table(), app, call);
}

}  // namespace velmora::lib
