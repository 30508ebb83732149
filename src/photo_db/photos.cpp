#include <string>
#include <string_view>

#include "core/json_text.h"
#include "photo_db/columns.h"
#include "photo_db/database.h"

namespace velmora::photo_db {
namespace {

constexpr std::string_view PHOTO_COLUMNS =
    "SELECT id, original_name, file_path, thumbnail_path, file_size, upload_time, "
    "last_selected_time, print_count, last_print_time, print_score, width, height, format "
    "FROM photos ";

// The thirteen columns in record order, each with its strict type check. The texts are assigned
// into `photo`, so that one record read row after row keeps its memory.
DbStatus read_photo(const Statement& row, Photo& photo) {
  namespace col = columns;
  using columns::take;
  DbStatus status;
  (void)(take(col::text_view(row, 0, "id"), photo.id, status) &&
         take(col::text_view(row, 1, "original_name"), photo.original_name, status) &&
         take(col::text_view(row, 2, "file_path"), photo.file_path, status) &&
         take(col::text_view(row, 3, "thumbnail_path"), photo.thumbnail_path, status) &&
         take(col::int64(row, 4, "file_size"), photo.file_size, status) &&
         take(col::time(row, 5, "upload_time"), photo.upload_time, status) &&
         take(col::optional_time(row, 6, "last_selected_time"), photo.last_selected_time, status) &&
         take(col::int32(row, 7, "print_count"), photo.print_count, status) &&
         take(col::optional_time(row, 8, "last_print_time"), photo.last_print_time, status) &&
         take(col::optional_int32(row, 9, "print_score"), photo.print_score, status) &&
         take(col::optional_int32(row, 10, "width"), photo.width, status) &&
         take(col::optional_int32(row, 11, "height"), photo.height, status) &&
         take(col::text_view(row, 12, "format"), photo.format, status));
  return status;
}

DbResult<Photo> photo_from_row(const Statement& row) {
  Photo photo;
  if (auto status = read_photo(row, photo); !status) return fail(std::move(status).error());
  return photo;
}

std::string listing_query() { return std::string(PHOTO_COLUMNS) + "ORDER BY upload_time DESC"; }

}  // namespace

DbResult<PhotoList> PhotoDatabase::get_all_photos() {
  PhotoList list;
  auto read = conn_.query(listing_query(), [&](const Statement& row) -> DbStatus {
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

DbResult<core::JsonText> PhotoDatabase::get_all_photos_json() {
  // The fields of PhotoList in its order, the photos written as they are read. The text takes at
  // once the memory the last listing needed and room for the photos added since: growing it step
  // by step costs more than writing it.
  std::string text;
  text.reserve(last_listing_size_ + last_listing_size_ / 8);
  text += "{\"photos\":[";
  Photo photo;
  std::int64_t total_count = 0;
  std::int64_t total_size = 0;
  auto read = conn_.query(listing_query(), [&](const Statement& row) -> DbStatus {
    if (auto status = read_photo(row, photo); !status) return status;
    if (total_count != 0) text += ',';
    core::json_text::append(text, photo);
    total_count += 1;
    total_size += photo.file_size;
    return {};
  });
  if (!read) return fail(std::move(read).error());
  text += "],\"total_count\":";
  core::json_text::append(text, total_count);
  text += ",\"total_size\":";
  core::json_text::append(text, total_size);
  text += '}';
  last_listing_size_ = text.size();
  return core::JsonText(std::move(text));
}

DbResult<Photo> PhotoDatabase::get_photo_by_id(std::string_view id) {
  return conn_.query_one<Photo>(std::string(PHOTO_COLUMNS) + "WHERE id = ?", photo_from_row, id);
}

}  // namespace velmora::photo_db
