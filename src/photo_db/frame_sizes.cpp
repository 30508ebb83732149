/*
 * Keeps the catalogue of frame sizes: listing, creating, updating and deleting them through the
 * library's one connection. Create and update put a request through the same checks before any SQL
 * runs, and both compute the millimetre columns from the inches, so a request never supplies
 * millimetres itself. The listing and the read-back after an update share one SELECT text and one
 * row reader, which have to change together.
 */
#include <string>
#include <utility>

#include "core/times.h"
#include "core/units.h"
#include "core/uuid.h"
#include "photo_db/columns.h"
#include "photo_db/database.h"
#include "photo_db/finite_sizes.h"
#include "photo_db/text_limits.h"

namespace velmora::photo_db {
namespace {

// The order here fixes the indexes used in frame_size_from_row. The trailing space lets a caller
// append ORDER BY or WHERE directly.
constexpr std::string_view FRAME_SIZE_COLUMNS =
    "SELECT id, name, width_inches, height_inches, width_mm, height_mm, description, is_custom, "
    "created_at FROM frame_sizes ";

DbResult<FrameSize> frame_size_from_row(const Statement& row) {
  namespace col = columns;
  using columns::take;
  FrameSize size;
  // The && chain stops at the first take that gives false, leaving later columns unread. The
  // outcome is judged by status alone, so the chain's own bool is discarded.
  DbStatus status;
  (void)(take(col::text(row, 0, "id"), size.id, status) &&
         take(col::text(row, 1, "name"), size.name, status) &&
         take(col::real32(row, 2, "width_inches"), size.width_inches, status) &&
         take(col::real32(row, 3, "height_inches"), size.height_inches, status) &&
         take(col::real32(row, 4, "width_mm"), size.width_mm, status) &&
         take(col::real32(row, 5, "height_mm"), size.height_mm, status) &&
         take(col::text(row, 6, "description"), size.description, status) &&
         take(col::flag(row, 7, "is_custom"), size.is_custom, status) &&
         take(col::time(row, 8, "created_at"), size.created_at, status));
  if (!status) return fail(std::move(status).error());
  return size;
}

// One float multiplication each, so 36 inches are 914.39996 mm, not 914.4.
float to_mm(float inches) { return inches * core::MM_PER_INCH; }

// Both sides, above 0, and the millimetres computed from them: a side past about 1.3e37 inches
// is finite, but its millimetres are not. Then the texts.
DbStatus check_request(float width_inches, float height_inches, std::string_view name,
                       std::string_view description) {
  for (const auto& [field, inches] :
       {std::pair{"width_inches", width_inches}, std::pair{"height_inches", height_inches}}) {
    // Testing the millimetres covers the inches too, as the factor is above 1: 1e38 inches fit a
    // float, but 2.54e39 mm do not. This check comes first because an infinite side would pass the
    // one for being positive.
    if (auto finite = require_finite(field, to_mm(inches)); !finite) return finite;
    if (auto positive = require_positive(field, inches); !positive) return positive;
  }
  if (auto short_name = require_short("name", name); !short_name) return short_name;
  return require_short("description", description);
}

}  // namespace

DbResult<std::vector<FrameSize>> PhotoDatabase::get_all_frame_sizes() {
  std::vector<FrameSize> sizes;
  // Default sizes have is_custom 0 and so come before the custom ones, each group sorted by name.
  auto read = conn_.query(std::string(FRAME_SIZE_COLUMNS) + "ORDER BY is_custom ASC, name ASC",
                          [&](const Statement& row) -> DbStatus {
                            auto size = frame_size_from_row(row);
                            if (!size) return fail(std::move(size).error());
                            sizes.push_back(std::move(*size));
                            return {};
                          });
  if (!read) return fail(std::move(read).error());
  return sizes;
}

DbResult<FrameSize> PhotoDatabase::create_frame_size(const FrameSizeCreateRequest& request) {
  if (auto checked = check_request(request.width_inches, request.height_inches, request.name,
                                   request.description);
      !checked) {
    return fail(std::move(checked).error());
  }
  // The initialisers go by position, and swapped widths and heights would still compile. This
  // object is also the reply, with no read-back, so its final true has to agree with the literal 1
  // in the INSERT.
  FrameSize size{core::new_uuid_v4(),
                 request.name,
                 request.width_inches,
                 request.height_inches,
                 to_mm(request.width_inches),
                 to_mm(request.height_inches),
                 request.description,
                 core::UtcTime::now(),
                 true};
  auto inserted = conn_.run(
      "INSERT INTO frame_sizes (id, name, width_inches, height_inches, width_mm, height_mm, "
      "description, is_custom, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?)",
      size.id, size.name, size.width_inches, size.height_inches, size.width_mm, size.height_mm,
      size.description, core::format_stored_time(size.created_at));
  if (!inserted) return fail(std::move(inserted).error());
  return size;
}

DbResult<FrameSize> PhotoDatabase::update_frame_size(const FrameSizeUpdateRequest& request) {
  if (auto checked = check_request(request.width_inches, request.height_inches, request.name,
                                   request.description);
      !checked) {
    return fail(std::move(checked).error());
  }
  // is_custom and created_at are left alone, so an edited default size remains a default and still
  // cannot be deleted.
  auto updated = conn_.run(
      "UPDATE frame_sizes SET name = ?, width_inches = ?, height_inches = ?, width_mm = ?, "
      "height_mm = ?, description = ?, updated_at = ? WHERE id = ?",
      request.name, request.width_inches, request.height_inches, to_mm(request.width_inches),
      to_mm(request.height_inches), request.description,
      core::format_stored_time(core::UtcTime::now()), request.id);
  if (!updated) return fail(std::move(updated).error());
  // SQL does not treat an UPDATE that matches no row as a failure; an unknown id shows up here,
  // where the single-row query finds nothing.
  return conn_.query_one<FrameSize>(std::string(FRAME_SIZE_COLUMNS) + "WHERE id = ?",
                                    frame_size_from_row, request.id);
}

// For a default size the caller's error displays as "Invalid operation: Cannot delete default
// frame size".
DbStatus PhotoDatabase::delete_frame_size(std::string_view id) {
  return delete_custom_row("frame_sizes", id, "Cannot delete default frame size");
}

}  // namespace velmora::photo_db
