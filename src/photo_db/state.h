#pragma once

#include <string_view>

#include "photo_db/database.h"
#include "runtime/async_mutex.h"

namespace velmora::photo_db {

// The registered library handle: the library lock around the one PhotoDatabase. Every library
// operation holds the lock for its whole run, so operations never overlap and the connection is
// used by one thread at a time.
struct PhotoDbState {
  static constexpr std::string_view state_name = "PhotoDbState";

  explicit PhotoDbState(PhotoDatabase db) : library(std::move(db)) {}

  runtime::AsyncMutex<PhotoDatabase> library;
};

}  // namespace velmora::photo_db
