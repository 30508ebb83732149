#include "http_server/state.h"

#include "http_server/diagnostics.h"
#include "http_server/file_ops.h"

namespace velmora::http_server {

void Registry::insert(const UploadedFile& file) {
  std::lock_guard guard(mutex_);
  files_.insert_or_assign(file.id, file);
}

std::vector<UploadedFile> Registry::copy() const {
  std::lock_guard guard(mutex_);
  std::vector<UploadedFile> files;
  files.reserve(files_.size());
  for (const auto& [id, file] : files_) files.push_back(file);
  return files;
}

AppState AppState::create(shell::App& app, std::filesystem::path upload_dir) {
  if (auto created = create_folder(upload_dir); !created) {
    err_line("Failed to create upload directory: " + created.error().text);
  }
  return {&app, std::move(upload_dir), std::make_shared<Registry>()};
}

std::shared_ptr<UploadServerState> make_upload_server_state() {
  return std::make_shared<UploadServerState>();
}

}  // namespace velmora::http_server
