#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace velmora::photo_db {

// The error of every library operation. `text` is the cause: the database's message, the
// file-system error text, the codec's text or the refusal; InvalidImageData carries none.
struct PhotoDbError {
  enum class Kind { Database, Io, Image, InvalidImageData, InvalidOperation };

  Kind kind = Kind::Database;
  std::string text;

  static PhotoDbError database(std::string text) { return {Kind::Database, std::move(text)}; }
  static PhotoDbError io(std::string text) { return {Kind::Io, std::move(text)}; }
  static PhotoDbError image(std::string text) { return {Kind::Image, std::move(text)}; }
  static PhotoDbError invalid_image_data() { return {Kind::InvalidImageData, {}}; }
  static PhotoDbError invalid_operation(std::string text) {
    return {Kind::InvalidOperation, std::move(text)};
  }

  // "Database error: ...", "IO error: ...", "Image processing error: ...", "Invalid image data",
  // "Invalid operation: ...".
  std::string display() const;
};

template <class T>
using DbResult = core::Result<T, PhotoDbError>;
using DbStatus = core::Result<void, PhotoDbError>;

// The database error of a single-row query that finds nothing.
inline constexpr std::string_view NO_ROWS = "Query returned no rows";

inline core::Err<PhotoDbError> fail(PhotoDbError error) { return core::Err{std::move(error)}; }

}  // namespace velmora::photo_db
