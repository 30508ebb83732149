/*
 * Vets numbers before the catalogue stores them, giving an empty status for a pass and an
 * invalid-operation error otherwise.
 */
#include "photo_db/finite_sizes.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace velmora::photo_db {
namespace {

PhotoDbError not_finite(std::string_view field) {
  return PhotoDbError::invalid_operation(std::string(field) +
                                         " must be a finite number within the 32-bit float range");
}

}  // namespace

DbStatus require_finite(std::string_view field, float value) {
  if (std::isfinite(value)) return {};
  return fail(not_finite(field));
}

// An empty list passes; a single infinity or NaN refuses the whole list.
DbStatus require_finite(std::string_view field, const std::vector<float>& values) {
  if (std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); }))
    return {};
  return fail(not_finite(field));
}

DbStatus require_positive(std::string_view field, float value) {
  // NaN compares false and is refused, but infinity passes, so finiteness needs its own check.
  if (value > 0) return {};
  return fail(PhotoDbError::invalid_operation(std::string(field) + " must be above 0"));
}

}  // namespace velmora::photo_db
