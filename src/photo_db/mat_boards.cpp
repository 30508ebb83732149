/*
 * Reads and changes the catalogue of mat boards, each a row in mat_boards with its widths as
 * separate rows in mat_board_widths. Reading therefore takes two steps: the board's columns first,
 * then its widths by identifier. Creating and updating check the request before opening a
 * transaction, then write the board and its widths inside it, so that the two tables change
 * together. The width helpers open no transaction of their own and rely on their caller for that.
 */
#include <string>

#include "core/times.h"
#include "core/uuid.h"
#include "photo_db/columns.h"
#include "photo_db/database.h"
#include "photo_db/finite_sizes.h"
#include "photo_db/text_limits.h"

namespace velmora::photo_db {
namespace {

// The column order must match the indexes in mat_board_from_row. The trailing space lets callers
// append their ORDER BY or WHERE clause directly.
constexpr std::string_view MAT_BOARD_COLUMNS =
    "SELECT id, name, color, thickness_mm, is_custom, created_at FROM mat_boards ";

// The board's row; its widths are read separately.
DbResult<MatBoard> mat_board_from_row(const Statement& row) {
  namespace col = columns;
  using columns::take;
  MatBoard board;
  // The && chain stops at the first column that cannot be taken, and status then carries that
  // column's error. The chain's own result is not needed, hence the cast to void.
  DbStatus status;
  (void)(take(col::text(row, 0, "id"), board.id, status) &&
         take(col::text(row, 1, "name"), board.name, status) &&
         take(col::text(row, 2, "color"), board.color, status) &&
         take(col::real32(row, 3, "thickness_mm"), board.thickness_mm, status) &&
         take(col::flag(row, 4, "is_custom"), board.is_custom, status) &&
         take(col::time(row, 5, "created_at"), board.created_at, status));
  if (!status) return fail(std::move(status).error());
  return board;
}

// Create and update share these checks. They run in this order and the first failure is returned,
// so a request with two faults reports only the earlier one.
DbStatus check_request(float thickness_mm, const std::vector<float>& widths, std::string_view name,
                       std::string_view color) {
  if (auto finite = require_finite("thickness_mm", thickness_mm); !finite) return finite;
  if (auto finite = require_finite("available_widths", widths); !finite) return finite;
  if (auto short_name = require_short("name", name); !short_name) return short_name;
  return require_short("color", color);
}

}  // namespace

// Gives the widths in ascending order. A board without widths, or an unknown identifier, gives an
// empty list and no error.
DbResult<std::vector<float>> PhotoDatabase::mat_board_widths(std::string_view board_id) {
  std::vector<float> widths;
  auto read = conn_.query(
      "SELECT width_inches FROM mat_board_widths WHERE mat_board_id = ? ORDER BY width_inches",
      [&](const Statement& row) -> DbStatus {
        auto width = columns::real32(row, 0, "width_inches");
        if (!width) return fail(std::move(width).error());
        widths.push_back(*width);
        return {};
      },
      board_id);
  if (!read) return fail(std::move(read).error());
  return widths;
}

// Stops at the first refused row and leaves the earlier ones in place, so the caller must hold a
// transaction. With the widths 16, 20, 16 the first two are already inserted when the repeated 16
// fails, and only the rollback removes them.
DbStatus PhotoDatabase::insert_mat_board_widths(std::string_view board_id,
                                                const std::vector<float>& widths) {
  for (const float width : widths) {
    auto inserted =
        conn_.run("INSERT INTO mat_board_widths (id, mat_board_id, width_inches) VALUES (?, ?, ?)",
                  core::new_uuid_v4(), board_id, width);
    if (!inserted) return inserted;
  }
  return {};
}

DbResult<std::vector<MatBoard>> PhotoDatabase::get_all_mat_boards() {
  std::vector<MatBoard> boards;
  // is_custom is 0 for default boards and 1 for custom ones, so the defaults come first, each
  // group sorted by name.
  auto read = conn_.query(std::string(MAT_BOARD_COLUMNS) + "ORDER BY is_custom ASC, name ASC",
                          [&](const Statement& row) -> DbStatus {
                            auto board = mat_board_from_row(row);
                            if (!board) return fail(std::move(board).error());
                            // This query runs for each board while the outer one is still being
                            // read, on the same connection. An error in a board or its widths ends
                            // the whole listing.
                            auto widths = mat_board_widths(board->id);
                            if (!widths) return fail(std::move(widths).error());
                            board->available_widths = std::move(*widths);
                            boards.push_back(std::move(*board));
                            return {};
                          });
  if (!read) return fail(std::move(read).error());
  return boards;
}

// The board and its widths go in together or not at all: a repeated width leaves no board.
DbResult<MatBoard> PhotoDatabase::create_mat_board(const MatBoardCreateRequest& request) {
  if (auto checked = check_request(request.thickness_mm, request.available_widths, request.name,
                                   request.color);
      !checked) {
    return fail(std::move(checked).error());
  }
  // This object is returned without being read back, so its widths keep the request's order: 20,
  // 16 comes back as 20, 16 here but is listed later as 16, 20. The final true is is_custom and
  // must agree with the literal 1 in the INSERT.
  MatBoard board{
      core::new_uuid_v4(),      request.name,         request.color, request.thickness_mm,
      request.available_widths, core::UtcTime::now(), true};
  // From here on, each return ahead of commit() leaves the transaction uncommitted, which is what
  // undoes a half-written board.
  auto transaction = Transaction::begin(conn_);
  if (!transaction) return fail(std::move(transaction).error());
  auto inserted = conn_.run(
      "INSERT INTO mat_boards (id, name, color, thickness_mm, is_custom, created_at) "
      "VALUES (?, ?, ?, ?, 1, ?)",
      board.id, board.name, board.color, board.thickness_mm,
      core::format_stored_time(board.created_at));
  if (!inserted) return fail(std::move(inserted).error());
  if (auto widths = insert_mat_board_widths(board.id, board.available_widths); !widths) {
    return fail(std::move(widths).error());
  }
  if (auto committed = transaction->commit(); !committed) return fail(std::move(committed).error());
  return board;
}

// The board's row and its whole set of widths change together: a repeated width or an unknown
// board leaves the catalogue as it was. An unknown board is found by its row, before any width.
DbStatus PhotoDatabase::write_mat_board_update(const MatBoardUpdateRequest& request) {
  auto transaction = Transaction::begin(conn_);
  if (!transaction) return fail(std::move(transaction).error());
  auto written = conn_.run(
      "UPDATE mat_boards SET name = ?, color = ?, thickness_mm = ?, updated_at = ? WHERE id = ?",
      request.name, request.color, request.thickness_mm,
      core::format_stored_time(core::UtcTime::now()), request.id);
  if (!written) return written;
  // An UPDATE that matches no row is not an SQL error, so the count of changed rows is what
  // reveals an unknown board. It has to be read before the DELETE replaces it.
  if (conn_.changes() == 0) return fail(PhotoDbError::database(std::string(NO_ROWS)));
  // The old widths go first, so that one which stays does not collide with its own earlier row:
  // changing 16, 20 to 16, 24 deletes both and inserts 16 and 24 afresh.
  written = conn_.run("DELETE FROM mat_board_widths WHERE mat_board_id = ?", request.id);
  if (!written) return written;
  written = insert_mat_board_widths(request.id, request.available_widths);
  if (!written) return written;
  return transaction->commit();
}

DbResult<MatBoard> PhotoDatabase::update_mat_board(const MatBoardUpdateRequest& request) {
  if (auto checked = check_request(request.thickness_mm, request.available_widths, request.name,
                                   request.color);
      !checked) {
    return fail(std::move(checked).error());
  }
  if (auto written = write_mat_board_update(request); !written) {
    return fail(std::move(written).error());
  }
  // Read back after the commit because the update does not write is_custom or created_at, yet the
  // result must carry them. The widths come back sorted as well.
  auto board = conn_.query_one<MatBoard>(std::string(MAT_BOARD_COLUMNS) + "WHERE id = ?",
                                         mat_board_from_row, request.id);
  if (!board) return board;
  auto widths = mat_board_widths(board->id);
  if (!widths) return fail(std::move(widths).error());
  board->available_widths = std::move(*widths);
  return board;
}

DbStatus PhotoDatabase::delete_mat_board(std::string_view id) {
  // The board's widths go with it through the foreign key's cascade.
  return delete_custom_row("mat_boards", id, "Cannot delete default mat board");
}

}  // namespace velmora::photo_db
