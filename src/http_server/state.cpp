/*
 * Builds the state of one server start and keeps the registry of received files behind a mutex.
 * Copies of an AppState point to the same registry and stop flag, so a change made through one is
 * seen through all.
 */
#include "http_server/state.h"

#include "core/utf8.h"
#include "http_server/access_token.h"
#include "http_server/file_ops.h"

namespace velmora::http_server {

void Registry::insert(const UploadedFile& file) {
  std::lock_guard guard(mutex_);
  // A second insert with the same identifier replaces the first.
  files_.insert_or_assign(file.id, file);
}

// The snapshot is ordered by identifier, the map's key, not by upload time.
std::vector<UploadedFile> Registry::copy() const {
  std::lock_guard guard(mutex_);
  std::vector<UploadedFile> files;
  files.reserve(files_.size());
  for (const auto& [id, file] : files_) files.push_back(file);
  return files;
}

core::Result<AppState> AppState::create(shell::App& app, std::filesystem::path upload_dir) {
  if (auto created = create_folder(upload_dir); !created) {
    return core::Err{"Failed to create upload directory: " + created.error().text};
  }
  // Needs the folder to exist, so it follows create_folder.
  if (auto writable = check_writable(upload_dir); !writable) {
    return core::Err{"Upload directory " + core::utf8_lossy(upload_dir.string()) +
                     " is not writable: " + writable.error().text};
  }
  auto token = new_access_token();
  if (!token) return core::Err{"Failed to make an access token: " + token.error()};
  return AppState{&app, std::move(upload_dir), std::make_shared<Registry>(), std::move(*token),
                  std::make_shared<std::atomic<bool>>(false)};
}

std::shared_ptr<UploadServerState> make_upload_server_state() {
  return std::make_shared<UploadServerState>();
}

}  // namespace velmora::http_server
