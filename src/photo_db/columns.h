#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/times.h"
#include "photo_db/errors.h"
#include "photo_db/sqlite.h"

// Strict readers of one column of the current row: the value's storage class must be the one the
// record expects, otherwise the whole read fails with a database error naming the column.
namespace velmora::photo_db::columns {

DbResult<std::string> text(const Statement& row, int column, std::string_view name);
// The same check, the text as SQLite holds it: valid until the statement moves to the next row.
DbResult<std::string_view> text_view(const Statement& row, int column, std::string_view name);
DbResult<std::int64_t> int64(const Statement& row, int column, std::string_view name);
DbResult<std::int32_t> int32(const Statement& row, int column, std::string_view name);
DbResult<std::optional<std::int32_t>> optional_int32(const Statement& row, int column,
                                                     std::string_view name);
// REAL or INTEGER, narrowed to the nearest 32-bit float.
DbResult<float> real32(const Statement& row, int column, std::string_view name);
// INTEGER, non-zero meaning true.
DbResult<bool> flag(const Statement& row, int column, std::string_view name);
// TEXT, read as a stored time (a text that does not read is the current instant).
DbResult<core::UtcTime> time(const Statement& row, int column, std::string_view name);
DbResult<std::optional<core::UtcTime>> optional_time(const Statement& row, int column,
                                                     std::string_view name);

// Moves a column's value into `target`, or keeps its error in `status` and answers false, so that
// a row reads as one chain of `take(...) && take(...)` that stops at the first failure.
template <class T, class V>
bool take(DbResult<V> value, T& target, DbStatus& status) {
  if (!value) {
    status = fail(std::move(value).error());
    return false;
  }
  target = std::move(*value);
  return true;
}

}  // namespace velmora::photo_db::columns
