#pragma once

#include <filesystem>
#include <memory>

#include "core/result.h"
#include "photo_db/state.h"
#include "shell/app.h"

namespace velmora::photo_db {

// The first of the data, configuration, cache and log folders that can be created and written
// (a probe file ".test_write" is written and removed), or the error text.
core::Result<std::filesystem::path> find_writable_app_dir(shell::App& app);

// Opens the library in the chosen folder and registers it as PhotoDbState; a library registered
// already stays, and the new one is closed. Answers the new handle when this call registered it,
// null when one was registered already. The error is the command's text.
core::Result<std::shared_ptr<PhotoDbState>> init_photo_database(shell::App& app);

}  // namespace velmora::photo_db
