#include <string_view>

#include "photo_db/columns.h"
#include "photo_db/database.h"

namespace velmora::photo_db {
namespace {

constexpr std::string_view PHOTO_COLUMNS =
    "SELECT id, original_name, file_path, thumbnail_path, file_size, upload_time, "
    "last_selected_time, print_count, last_print_time, print_score, width, height, format "
    "FROM photos ";

// The thirteen columns in record order, each with its strict type check.
DbResult<Photo> photo_from_row(const Statement& row) {
  namespace col = columns;
  using columns::take;
  Photo photo;
  DbStatus status;
  (void)(take(col::text(row, 0, "id"), photo.id, status) &&
         take(col::text(row, 1, "original_name"), photo.original_name, status) &&
         take(col::text(row, 2, "file_path"), photo.file_path, status) &&
         take(col::text(row, 3, "thumbnail_path"), photo.thumbnail_path, status) &&
         take(col::int64(row, 4, "file_size"), photo.file_size, status) &&
         take(col::time(row, 5, "upload_time"), photo.upload_time, status) &&
         take(col::optional_time(row, 6, "last_selected_time"), photo.last_selected_time, status) &&
         take(col::int32(row, 7, "print_count"), photo.print_count, status) &&
         take(col::optional_time(row, 8, "last_print_time"), photo.last_print_time, status) &&
         take(col::optional_int32(row, 9, "print_score"), photo.print_score, status) &&
         take(col::optional_int32(row, 10, "width"), photo.width, status) &&
         take(col::optional_int32(row, 11, "height"), photo.height, status) &&
         take(col::text(row, 12, "format"), photo.format, status));
  if (!status) return fail(std::move(status).error());
  return photo;
}

}  // namespace

DbResult<PhotoList> PhotoDatabase::get_all_photos() {
  PhotoList list;
  auto read = conn_.query(std::string(PHOTO_COLUMNS) + "ORDER BY upload_time DESC",
                          [&](const Statement& row) -> DbStatus {
                            auto photo = photo_from_row(row);
                            if (!photo) return fail(std::move(photo).error());
                            list.total_count += 1;
                            list.total_size += photo->file_size;
                            list.photos.push_back(std::move(*photo));
                            return {};
                          });
  if (!read) return fail(std::move(read).error());
  return list;
}

DbResult<Photo> PhotoDatabase::get_photo_by_id(std::string_view id) {
  return conn_.query_one<Photo>(std::string(PHOTO_COLUMNS) + "WHERE id = ?", photo_from_row, id);
}

}  // namespace velmora::photo_db
