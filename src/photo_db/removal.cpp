/*
 * Deletes photos and stamps selections and prints on their rows. Both deletions read the stored
 * paths, then delete the rows, then remove the files; a file that cannot be removed gives a
 * warning, not an error.
 */
#include <string>

#include "core/times.h"
#include "photo_db/database.h"
#include "photo_db/stored_files.h"

namespace velmora::photo_db {

// The row goes first: a DELETE that fails leaves the photo and both its files in place, so the
// library never lists a photo whose files are gone.
DbStatus PhotoDatabase::delete_photo(std::string_view id) {
  // Read before the DELETE, since the paths are lost with the row. An unknown id ends here with
  // the NO_ROWS error.
  auto photo = get_photo_by_id(id);
  if (!photo) return fail(std::move(photo).error());
  if (auto deleted = conn_.run("DELETE FROM photos WHERE id = ?", id); !deleted) return deleted;
  remove_library_file(photos_dir_, photo->file_path, "file");
  remove_library_file(photos_dir_, photo->thumbnail_path, "thumbnail");
  return {};
}

DbResult<std::uint32_t> PhotoDatabase::delete_all_photos() {
  auto list = get_all_photos();
  if (!list) return fail(std::move(list).error());
  if (auto deleted = conn_.run("DELETE FROM photos"); !deleted) {
    return fail(std::move(deleted).error());
  }
  // Counts originals only: three photos with one original already gone give 2, though all three
  // rows are deleted.
  std::uint32_t removed = 0;
  for (const Photo& photo : list->photos) {
    if (remove_library_file(photos_dir_, photo.file_path, "file")) ++removed;
    remove_library_file(photos_dir_, photo.thumbnail_path, "thumbnail");
  }
  return removed;
}

DbStatus PhotoDatabase::record_photo_selection(std::string_view id) {
  return conn_.run(
      "UPDATE photos SET last_selected_time = ?, updated_at = CURRENT_TIMESTAMP WHERE id = ?",
      core::format_stored_time(core::UtcTime::now()), id);
}

DbStatus PhotoDatabase::record_print_operation(const PrintRecordRequest& request) {
  const core::UtcTime now = core::UtcTime::now();
  // The text decides the CASE, because comparing a bound NULL with = is never true in SQL. A score
  // of 5 binds "5" and 5, and print_score becomes 5; no score binds "NULL", and the old value
  // stays.
  const std::string score_text = request.score ? std::to_string(*request.score) : "NULL";
  return conn_.run(
      "UPDATE photos SET print_count = print_count + 1, last_print_time = ?, "
      "print_score = CASE WHEN ? = 'NULL' THEN print_score ELSE ? END, "
      "updated_at = CURRENT_TIMESTAMP WHERE id = ?",
      core::format_stored_time(now), score_text, request.score, request.photo_id);
}

}  // namespace velmora::photo_db
