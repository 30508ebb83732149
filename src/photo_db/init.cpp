#include "photo_db/init.h"

#include <cstdio>
#include <memory>
#include <system_error>

#include "core/fs_error.h"

namespace velmora::photo_db {
namespace {

constexpr shell::Folder CANDIDATES[] = {shell::Folder::Data, shell::Folder::Config,
                                        shell::Folder::Cache, shell::Folder::Log};

bool writable(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return false;
  const auto probe = folder / ".test_write";
  std::FILE* file = std::fopen(probe.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite("test", 1, 4, file) == 4;
  const bool closed = std::fclose(file) == 0;
  // The probe's only purpose is done; a probe that stays behind harms nothing.
  std::filesystem::remove(probe, error);
  return written && closed;
}

}  // namespace

core::Result<std::filesystem::path> find_writable_app_dir(shell::App& app) {
  std::string last_error;
  for (const auto candidate : CANDIDATES) {
    auto folder = app.folder(candidate);
    if (!folder) {
      last_error = folder.error();
      continue;
    }
    if (writable(*folder)) return std::move(*folder);
  }
  return core::Err{"Failed to find writable app data directory. Last error: " + last_error};
}

core::Result<std::shared_ptr<PhotoDbState>> init_photo_database(shell::App& app) {
  auto folder = find_writable_app_dir(app);
  if (!folder) return core::Err{std::move(folder).error()};
  const auto photos_dir = *folder / "photos";
  const auto db_path = *folder / "photos.db";
  std::printf("Initializing photo database at: %s\n", db_path.c_str());
  std::printf("Photos directory: %s\n", photos_dir.c_str());
  std::fflush(stdout);
  std::error_code error;
  std::filesystem::create_directories(photos_dir, error);
  if (error) return core::Err{"Failed to create photos directory: " + core::fs_error_text(error)};
  auto db = PhotoDatabase::open(db_path, photos_dir);
  if (!db) return core::Err{"Failed to initialize photo database: " + db.error().display()};
  // A second registration is refused by the shell and the new library closed with it.
  auto state = std::make_shared<PhotoDbState>(std::move(*db));
  const bool registered = app.state().manage(state);
  std::printf("Photo database initialized successfully\n");
  std::fflush(stdout);
  if (!registered) return std::shared_ptr<PhotoDbState>();
  return state;
}

}  // namespace velmora::photo_db
