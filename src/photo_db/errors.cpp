/*
 * Words a library error for a command's reply, where it follows a prefix, as in "Failed to get
 * photos: IO error: ...".
 */
#include "photo_db/errors.h"

namespace velmora::photo_db {

std::string PhotoDbError::display() const {
  switch (kind) {
    case Kind::Database:
      return "Database error: " + text;
    case Kind::Io:
      return "IO error: " + text;
    case Kind::Image:
      return "Image processing error: " + text;
    case Kind::InvalidImageData:
      return "Invalid image data";
    case Kind::InvalidOperation:
      return "Invalid operation: " + text;
  }
  return text;
}

}  // namespace velmora::photo_db
