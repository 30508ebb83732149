/*
 * Opens a library in stages, where a failure at any stage ends the attempt with that stage's
 * error, and holds the guarded delete that frame sizes go through.
 */
#include "photo_db/database.h"

#include <system_error>

#include "core/fs_error.h"
#include "photo_db/columns.h"

namespace velmora::photo_db {

DbResult<PhotoDatabase> PhotoDatabase::open(const std::filesystem::path& db_path,
                                            const std::filesystem::path& photos_dir) {
  auto conn = Connection::open(db_path);
  if (!conn) return fail(std::move(conn).error());
  std::error_code error;
  std::filesystem::create_directories(photos_dir, error);
  if (error) return fail(PhotoDbError::io(core::fs_error_text(error)));
  PhotoDatabase db(std::move(*conn), photos_dir, PendingAdditions(db_path.string() + "-pending"));
  if (auto ready = db.init_tables(); !ready) return fail(std::move(ready).error());
  return db;
}

DbStatus PhotoDatabase::delete_custom_row(std::string_view table, std::string_view id,
                                          std::string_view refusal) {
  // SQL cannot bind a table name, so it is spliced into the text and must come from a fixed
  // literal; the id is bound.
  const std::string from = " FROM " + std::string(table) + " WHERE id = ?";
  // Asking first tells a default row from a missing one: an unknown id fails here instead of
  // passing as a delete of nothing.
  auto is_custom = conn_.query_one<bool>(
      "SELECT is_custom" + from,
      [](const Statement& row) { return columns::flag(row, 0, "is_custom"); }, id);
  if (!is_custom) return fail(std::move(is_custom).error());
  if (!*is_custom) return fail(PhotoDbError::invalid_operation(std::string(refusal)));
  return conn_.run("DELETE" + from, id);
}

}  // namespace velmora::photo_db
