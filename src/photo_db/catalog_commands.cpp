/*
 * Builds the commands that list, create, update and delete frame sizes and mat boards. Two
 * templates wrap a PhotoDatabase method, one with an argument and one without. A call passes
 * through locked, which runs the method under the library lock and then makes the reply from its
 * result.
 */
#include "photo_db/catalog_commands.h"

#include "photo_db/command_support.h"

namespace velmora::photo_db {
namespace {

using command_support::locked;
using command_support::StateRef;
using lib::Arg;
using lib::State;

// A catalogue command with a request (or id) argument: `method` of PhotoDatabase under the lock.
template <class Request, class Method>
lib::Command catalogue_command(std::string_view name, std::string_view key, std::string_view prefix,
                               Method method) {
  // Request has to be named by the caller, as no parameter lets it be deduced. The prefix is kept
  // as a view, so its text must outlive the command, as a literal does.
  return lib::async_command(
      name,
      [prefix, method](Request request, StateRef state) {
        // The request moves into the operation because locked may wait for the lock after this
        // lambda has returned; a reference to the parameter would then dangle.
        return locked(state, prefix, [request = std::move(request), method](PhotoDatabase& db) {
          return (db.*method)(request);
        });
      },
      Arg<Request>{key}, State<PhotoDbState>{});
}

template <class Method>
lib::Command catalogue_listing(std::string_view name, std::string_view prefix, Method method) {
  return lib::async_command(
      name,
      [prefix, method](StateRef state) {
        return locked(state, prefix, [method](PhotoDatabase& db) { return (db.*method)(); });
      },
      State<PhotoDbState>{});
}

}  // namespace

std::vector<lib::Command> catalog_commands() {
  using Db = PhotoDatabase;
  // Each prefix ends in a colon and a space because the error text is appended to it directly.
  return {
      catalogue_listing("get_all_frame_sizes",
                        "Failed to get frame sizes: ", &Db::get_all_frame_sizes),
      catalogue_command<FrameSizeCreateRequest>(
          "create_frame_size", "request", "Failed to create frame size: ", &Db::create_frame_size),
      catalogue_command<FrameSizeUpdateRequest>(
          "update_frame_size", "request", "Failed to update frame size: ", &Db::update_frame_size),
      catalogue_command<std::string>("delete_frame_size", "id",
                                     "Failed to delete frame size: ", &Db::delete_frame_size),
      catalogue_listing("get_all_mat_boards",
                        "Failed to get mat boards: ", &Db::get_all_mat_boards),
      catalogue_command<MatBoardCreateRequest>(
          "create_mat_board", "request", "Failed to create mat board: ", &Db::create_mat_board),
      catalogue_command<MatBoardUpdateRequest>(
          "update_mat_board", "request", "Failed to update mat board: ", &Db::update_mat_board),
      catalogue_command<std::string>("delete_mat_board", "id",
                                     "Failed to delete mat board: ", &Db::delete_mat_board),
  };
}

}  // namespace velmora::photo_db
