#pragma once

#include <string_view>
#include <vector>

#include "photo_db/errors.h"

namespace velmora::photo_db {

// A catalogue size that reads as infinity (a number beyond the 32-bit float range) would be stored
// as infinity and come back as null: it is refused, naming the field.
DbStatus require_finite(std::string_view field, float value);
DbStatus require_finite(std::string_view field, const std::vector<float>& values);
// A side of 0 or below is no size at all: refused, naming the field.
DbStatus require_positive(std::string_view field, float value);

}  // namespace velmora::photo_db
