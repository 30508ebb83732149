#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "core/times.h"
#include "runtime/async_mutex.h"
#include "shell/app.h"

namespace velmora::http_server {

// One file received and saved by the upload server.
struct UploadedFile {
  std::string id;
  std::string filename;
  std::string file_path;
  core::UtcTime upload_time;

  static constexpr std::string_view record_name = "UploadedFile";
  static constexpr auto fields() {
    using core::field;
    return std::tuple{field("id", &UploadedFile::id), field("filename", &UploadedFile::filename),
                      field("file_path", &UploadedFile::file_path),
                      field("upload_time", &UploadedFile::upload_time)};
  }
};

// The files received since the server was started, by identifier. The lock is held only for one
// insertion or one copy, never across a wait.
class Registry {
 public:
  void insert(const UploadedFile& file);
  std::vector<UploadedFile> copy() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, UploadedFile> files_;
};

// The server's state of one start. Copies share the registry.
struct AppState {
  shell::App* app_handle = nullptr;
  std::filesystem::path upload_dir;
  std::shared_ptr<Registry> uploaded_files;
  // The secret of this start that the phone address carries and every upload must repeat.
  std::string access_token;
  // Set once this start is stopped: a form still being read then saves and announces nothing
  // more.
  std::shared_ptr<std::atomic<bool>> stopped;

  // Creates the upload folder, makes sure a file can be written in it, draws a new access token
  // and starts an empty registry; fails with the reason when any of it cannot be done. Blocks on
  // the folder: call it on the pool for blocking work.
  static core::Result<AppState> create(shell::App& app, std::filesystem::path upload_dir);
};

class RunningServer;

// What the slot holds after a start: the state and the server serving it.
struct ServerSlot {
  std::optional<AppState> state;
  std::shared_ptr<RunningServer> server;
};

// The upload server's registered slot, filled by a start and emptied by a stop.
struct UploadServerState {
  static constexpr std::string_view state_name = "UploadServerState";
  runtime::AsyncMutex<ServerSlot> slot;
};

// The empty slot that start-up registers.
std::shared_ptr<UploadServerState> make_upload_server_state();

}  // namespace velmora::http_server
