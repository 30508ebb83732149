/*
 * Applies one limit in two ways: capped_text shortens a text, while require_short reports an
 * error.
 */
#include "photo_db/text_limits.h"

#include "core/utf8.h"

namespace velmora::photo_db {
std::string capped_text(std::string_view text) {
  return std::string(core::utf8_prefix(text, MAX_STORED_TEXT_BYTES));
}

DbStatus require_short(std::string_view field, std::string_view text) {
  // Bytes count, not characters: 128 two-byte letters make 256 and are refused.
  if (text.size() <= MAX_STORED_TEXT_BYTES) return {};
  return fail(PhotoDbError::invalid_operation(std::string(field) + " must be at most " +
                                              std::to_string(MAX_STORED_TEXT_BYTES) + " bytes"));
}

}  // namespace velmora::photo_db
