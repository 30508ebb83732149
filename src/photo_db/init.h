#pragma once

#include <filesystem>
#include <memory>

#include "core/result.h"
#include "photo_db/state.h"
#include "shell/app.h"

namespace velmora::photo_db {

// Where the library lives: the first of the data, configuration, cache and log folders that
// already holds "photos.db", else the data folder, where it is created. The chosen folder must be
// writable (a probe file ".test_write" is written and removed); when it is not, the error names
// the folder and the cause rather than moving the library elsewhere, where the user would find
// an empty library whose photos vanish again once the first folder is usable.
core::Result<std::filesystem::path> find_library_folder(shell::App& app);

struct Registration {
  std::shared_ptr<PhotoDbState> state;  // null when a library was registered already
  FolderSweep sweep;                    // what the registering start found in the photos folder
};

// Opens the library in its folder and registers it as PhotoDbState; a library registered already
// stays, and the new one is closed. The start that registers first sweeps the photos folder
// (PhotoDatabase::sweep_photos_folder), before it registers, when no addition can have begun. A
// failed sweep is a warning line on standard error. The error is the command's text.
core::Result<Registration> init_photo_database(shell::App& app);

}  // namespace velmora::photo_db
