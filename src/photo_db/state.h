#pragma once

#include <string_view>

#include "photo_db/database.h"
#include "runtime/async_mutex.h"

namespace velmora::photo_db {

// The registered library handle: the library lock around the one PhotoDatabase. The lock guards
// the rows: every operation on them holds it for its whole run, so they never overlap and the
// connection is used by one thread at a time. An addition writes its stored files, under names
// no one else has, before it takes the lock, with the folder and the pending record kept here.
struct PhotoDbState {
  static constexpr std::string_view state_name = "PhotoDbState";

  explicit PhotoDbState(PhotoDatabase db)
      : photos_dir(db.photos_dir()), pending(db.pending_additions()), library(std::move(db)) {}

  const std::filesystem::path photos_dir;
  const PendingAdditions pending;
  runtime::AsyncMutex<PhotoDatabase> library;
};

}  // namespace velmora::photo_db
