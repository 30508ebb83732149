/*
 * Finds the folder that holds the photo library, opens the database there and registers it in the
 * application's state. The search prefers an existing photos.db over a new one and proves the
 * chosen folder writable before anything is opened. Opening happens outside the lock; sweeping and
 * registering happen inside it, so that concurrent starts end with one registered library. Errors
 * come back as text, except a failed sweep, which is only printed.
 */
#include "photo_db/init.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

#include "core/fs_error.h"

namespace velmora::photo_db {
namespace {

// The order is the search order: the first folder holding a library wins, and Data is the one
// place where a new library may be created.
constexpr shell::Folder CANDIDATES[] = {shell::Folder::Data, shell::Folder::Config,
                                        shell::Folder::Cache, shell::Folder::Log};

// Nothing when the folder exists or was created and a probe file could be written in it; the
// cause otherwise.
core::Status probe_writable(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return core::Err{core::fs_error_text(error)};
  const auto probe = folder / ".test_write";
  std::FILE* file = std::fopen(probe.c_str(), "wb");
  if (file == nullptr) return core::Err{core::errno_text(errno)};
  const bool written = std::fwrite("test", 1, 4, file) == 4;
  // Saved at once, because fclose and remove may change errno. When both the write and the close
  // fail, the write's cause is reported.
  const int write_errno = errno;
  // The four bytes may sit in the stream's buffer until now, so a full disk can show up only at
  // the close.
  const bool closed = std::fclose(file) == 0;
  const int close_errno = errno;
  // The probe's only purpose is done; a probe that stays behind harms nothing.
  std::filesystem::remove(probe, error);
  if (written && closed) return {};
  return core::Err{core::errno_text(written ? close_errno : write_errno)};
}

bool holds_library(const std::filesystem::path& folder) {
  std::error_code error;
  return std::filesystem::exists(folder / "photos.db", error);
}

// A size that cannot be read counts as missing. The sweep is then told the database is new and
// removes nothing, which is the cautious answer.
bool missing_or_empty(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  return error || size == 0;
}

FolderSweep sweep(PhotoDatabase& db, bool created) {
  auto swept = db.sweep_photos_folder(created);
  if (swept) return *swept;
  std::fprintf(stderr, "Warning: Failed to sweep the photos directory: %s\n",
               swept.error().display().c_str());
  return {};
}

}  // namespace

core::Result<std::filesystem::path> find_library_folder(shell::App& app) {
  std::string last_error;
  std::optional<std::filesystem::path> first;
  for (const auto candidate : CANDIDATES) {
    auto folder = app.folder(candidate);
    if (!folder) {
      // Shown only when Data could not be resolved either; it may then be the cause for a later
      // folder.
      last_error = folder.error();
      continue;
    }
    if (holds_library(*folder)) {
      // An existing library in an unwritable folder ends the search instead of passing on to the
      // next candidate.
      if (auto probed = probe_writable(*folder); !probed) {
        return core::Err{"Failed to open the photo library in " + folder->string() + ": " +
                         probed.error()};
      }
      return std::move(*folder);
    }
    // Remembered but not returned yet, since a later folder may hold the library: with photos.db
    // only in Cache, Data and Config are passed over and Cache is returned.
    if (candidate == shell::Folder::Data) first = std::move(*folder);
  }
  if (!first) {
    return core::Err{"Failed to find writable app data directory. Last error: " + last_error};
  }
  if (auto probed = probe_writable(*first); !probed) {
    return core::Err{"Failed to create the photo library in " + first->string() + ": " +
                     probed.error()};
  }
  return std::move(*first);
}

core::Result<Registration> init_photo_database(shell::App& app) {
  auto folder = find_library_folder(app);
  if (!folder) return core::Err{std::move(folder).error()};
  const auto photos_dir = *folder / "photos";
  const auto db_path = *folder / "photos.db";
  std::printf("Initializing photo database at: %s\n", db_path.c_str());
  std::printf("Photos directory: %s\n", photos_dir.c_str());
  std::fflush(stdout);
  std::error_code error;
  std::filesystem::create_directories(photos_dir, error);
  if (error) return core::Err{"Failed to create photos directory: " + core::fs_error_text(error)};
  // Must be asked before the open, after which a new database file could no longer be told from an
  // old one.
  const bool created = missing_or_empty(db_path);
  auto db = PhotoDatabase::open(db_path, photos_dir);
  if (!db) return core::Err{"Failed to initialize photo database: " + db.error().display()};
  // Starts at the same moment take turns, so that only the first, while nothing can be adding
  // photos yet, sweeps; a later one finds the library registered and its new library is closed.
  static std::mutex registering;
  Registration registration;
  {
    std::lock_guard turn(registering);
    // When a library is registered already, db is not moved from and closes as this function
    // returns, leaving the state null.
    if (app.state().get<PhotoDbState>() == nullptr) {
      // The sweep needs the database before the next line moves it into the shared state.
      registration.sweep = sweep(*db, created);
      registration.state = std::make_shared<PhotoDbState>(std::move(*db));
      if (!app.state().manage(registration.state)) registration.state = nullptr;
    }
  }
  std::printf("Photo database initialized successfully\n");
  std::fflush(stdout);
  return registration;
}

}  // namespace velmora::photo_db
