/*
 * Plain records that carry photo data between the database code and its callers. Rows become Photo
 * values, a listing gathers them in a PhotoList, and the two request types bring in an upload or a
 * finished print. Each record's fields() pairs text names with member pointers, so generic code
 * can walk a record without knowing its type.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/record.h"
#include "core/times.h"

namespace velmora::photo_db {

// One library photo, as listed and as answered by an addition.
struct Photo {
  std::string id;
  std::string original_name;
  std::string file_path;
  std::string thumbnail_path;
  std::int64_t file_size = 0;
  core::UtcTime upload_time;
  // Empty when the column is NULL; record_photo_selection fills it with the current time.
  std::optional<core::UtcTime> last_selected_time;
  std::int32_t print_count = 0;
  std::optional<core::UtcTime> last_print_time;
  std::optional<std::int32_t> print_score;
  std::optional<std::int32_t> width;
  std::optional<std::int32_t> height;
  std::string format;

  static constexpr std::string_view record_name = "Photo";
  // A new member needs an entry here as well as in PHOTO_COLUMNS and read_photo in photos.cpp,
  // which match columns by position.
  static constexpr auto fields() {
    using core::field;
    return std::tuple{field("id", &Photo::id),
                      field("original_name", &Photo::original_name),
                      field("file_path", &Photo::file_path),
                      field("thumbnail_path", &Photo::thumbnail_path),
                      field("file_size", &Photo::file_size),
                      field("upload_time", &Photo::upload_time),
                      field("last_selected_time", &Photo::last_selected_time),
                      field("print_count", &Photo::print_count),
                      field("last_print_time", &Photo::last_print_time),
                      field("print_score", &Photo::print_score),
                      field("width", &Photo::width),
                      field("height", &Photo::height),
                      field("format", &Photo::format)};
  }
};

// The reply of a listing: newest upload first, with the count and the summed file sizes.
struct PhotoList {
  std::vector<Photo> photos;
  // Counted from the rows read, so it equals photos.size(); an empty library gives 0 here and in
  // total_size.
  std::int64_t total_count = 0;
  std::int64_t total_size = 0;

  static constexpr std::string_view record_name = "PhotoList";
  static constexpr auto fields() {
    using core::field;
    // get_all_photos_json writes these three keys by hand in this order, so a change here must be
    // made there too.
    return std::tuple{field("photos", &PhotoList::photos),
                      field("total_count", &PhotoList::total_count),
                      field("total_size", &PhotoList::total_size)};
  }
};

// A photo sent by the page as base64 text.
struct PhotoUploadRequest {
  std::string original_name;
  std::string data;
  std::string format;

  static constexpr std::string_view record_name = "PhotoUploadRequest";
  static constexpr auto fields() {
    using core::field;
    return std::tuple{field("original_name", &PhotoUploadRequest::original_name),
                      field("data", &PhotoUploadRequest::data),
                      field("format", &PhotoUploadRequest::format)};
  }
};

// One finished print of a photo, with an optional score.
struct PrintRecordRequest {
  std::string photo_id;
  // Empty leaves the photo's stored score as it was; the print is still counted.
  std::optional<std::int32_t> score;

  static constexpr std::string_view record_name = "PrintRecordRequest";
  static constexpr auto fields() {
    using core::field;
    return std::tuple{field("photo_id", &PrintRecordRequest::photo_id),
                      field("score", &PrintRecordRequest::score)};
  }
};

}  // namespace velmora::photo_db
