/*
 * Reads single columns of a row into C++ values, refusing a wrong storage class instead of letting
 * SQLite convert it. The narrower readers build on the wider ones: text and time on text_view,
 * int32 and flag on int64. A check thus stands in one place, and its error passes up unchanged.
 */
#include "photo_db/columns.h"

#include <limits>

#include "core/json_read.h"
#include "core/utf8.h"
#include "photo_db/text.h"

namespace velmora::photo_db::columns {
namespace {

std::string_view storage_class(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "INTEGER";
    case SQLITE_FLOAT:
      return "REAL";
    case SQLITE_TEXT:
      return "TEXT";
    case SQLITE_BLOB:
      return "BLOB";
    // SQLITE_NULL, the one class left, ends here.
    default:
      return "NULL";
  }
}

// Gives, for example, "column `width_mm` holds TEXT, expected REAL or INTEGER". The bare Err lets
// readers of different result types share it.
core::Err<PhotoDbError> mismatch(const Statement& row, int column, std::string_view name,
                                 std::string_view expected) {
  return fail(PhotoDbError::database("column `" + std::string(name) + "` holds " +
                                     std::string(storage_class(row.column_type(column))) +
                                     ", expected " + std::string(expected)));
}

}  // namespace

DbResult<std::string_view> text_view(const Statement& row, int column, std::string_view name) {
  // The class is asked before the fetch: SQLite would turn a number into text on request, and
  // leaves the column type undefined after such a conversion.
  if (row.column_type(column) != SQLITE_TEXT) return mismatch(row, column, name, "TEXT");
  const auto value = row.column_text(column);
  if (!core::is_valid_utf8(value)) {
    return fail(PhotoDbError::database("column `" + std::string(name) + "` is not valid UTF-8"));
  }
  return value;
}

DbResult<std::string> text(const Statement& row, int column, std::string_view name) {
  auto value = text_view(row, column, name);
  if (!value) return fail(std::move(value).error());
  // The copy lets the result outlive the statement's move to the next row.
  return std::string(*value);
}

DbResult<std::int64_t> int64(const Statement& row, int column, std::string_view name) {
  if (row.column_type(column) != SQLITE_INTEGER) return mismatch(row, column, name, "INTEGER");
  return row.column_int64(column);
}

DbResult<std::int32_t> int32(const Statement& row, int column, std::string_view name) {
  auto value = int64(row, column, name);
  if (!value) return fail(std::move(value).error());
  // Checked on the 64-bit value, before the cast could change it: 2147483647 passes, 2147483648
  // fails.
  if (*value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::int32_t>::max()) {
    return fail(PhotoDbError::database("column `" + std::string(name) + "` holds " +
                                       std::to_string(*value) +
                                       ", outside the 32-bit integer range"));
  }
  return static_cast<std::int32_t>(*value);
}

DbResult<std::optional<std::int32_t>> optional_int32(const Statement& row, int column,
                                                     std::string_view name) {
  // NULL is settled first because int32 would refuse it; any other wrong class still fails.
  if (row.column_type(column) == SQLITE_NULL) return std::optional<std::int32_t>{};
  auto value = int32(row, column, name);
  if (!value) return fail(std::move(value).error());
  return std::optional<std::int32_t>{*value};
}

DbResult<float> real32(const Statement& row, int column, std::string_view name) {
  const int type = row.column_type(column);
  // A whole number such as 8 may be stored as INTEGER. Beyond 16777216 a float cannot hold every
  // integer, so the value may be rounded.
  if (type == SQLITE_INTEGER) return static_cast<float>(row.column_int64(column));
  if (type != SQLITE_FLOAT) return mismatch(row, column, name, "REAL or INTEGER");
  return core::json_read::nearest_float(row.column_double(column));
}

DbResult<bool> flag(const Statement& row, int column, std::string_view name) {
  auto value = int64(row, column, name);
  if (!value) return fail(std::move(value).error());
  // 2 and -1 count as true too; NULL has already failed in int64.
  return *value != 0;
}

DbResult<core::UtcTime> time(const Statement& row, int column, std::string_view name) {
  auto value = text_view(row, column, name);
  if (!value) return fail(std::move(value).error());
  // Only a wrong class or invalid UTF-8 fails. Text that is not a time gives the current instant,
  // so two reads of one row can differ.
  return core::parse_time_or_now(*value);
}

DbResult<std::optional<core::UtcTime>> optional_time(const Statement& row, int column,
                                                     std::string_view name) {
  // Only NULL gives an empty result; unreadable text still becomes the current instant.
  if (row.column_type(column) == SQLITE_NULL) return std::optional<core::UtcTime>{};
  auto value = time(row, column, name);
  if (!value) return fail(std::move(value).error());
  return std::optional<core::UtcTime>{*value};
}

}  // namespace velmora::photo_db::columns
