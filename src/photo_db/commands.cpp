#include "photo_db/commands.h"

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>

#include "core/file_read.h"
#include "photo_db/catalog_commands.h"
#include "photo_db/command_support.h"
#include "photo_db/init.h"

namespace velmora::photo_db {
namespace {

using command_support::locked;
using command_support::reply_of;
using command_support::StateRef;
using lib::Arg;
using lib::Reply;
using lib::State;
using runtime::Task;

// Additions run on the pool for blocking work, which waits for the lock there.
template <class F>
Task<Reply> blocking(StateRef state, std::string_view prefix, F operation) {
  // Named before the co_await: g++ 12 destroys a temporary argument of a coroutine call inside
  // co_await twice.
  auto work = [state, operation = std::move(operation)]() mutable {
    auto library = state->library.blocking_lock();
    return operation(*library);
  };
  auto result = co_await runtime::run_blocking(std::move(work));
  co_return reply_of(std::move(result), prefix);
}

// The file is read on the pool before the lock is taken; only the addition holds it. The photo
// is named `original_name` when given (a phone's upload is saved under a name of the server's),
// else by the path.
Task<Reply> import_photo_from_path(std::string path, std::optional<std::string> original_name,
                                   StateRef state) {
  auto work = [state, path, original_name]() -> DbResult<Photo> {
    auto file = read_import_file(path);
    if (!file) return fail(std::move(file).error());
    if (original_name && !original_name->empty()) file->name = *original_name;
    auto library = state->library.blocking_lock();
    return library->add_photo(*file);
  };
  auto result = co_await runtime::run_blocking(std::move(work));
  co_return reply_of(std::move(result), "Failed to import photo: ");
}

// Leftovers of additions cut short are swept once, by the call that registers the library, under
// its lock: no addition of this run can be between writing its files and its row then.
Task<Reply> init_and_sweep(shell::App& app) {
  auto registered = init_photo_database(app);
  if (!registered) co_return core::Err{std::move(registered).error()};
  if (*registered) {
    auto library = co_await (*registered)->library.lock();
    if (auto swept = library->remove_orphan_files(); !swept) {
      std::fprintf(stderr, "Warning: Failed to sweep the photos directory: %s\n",
                   swept.error().display().c_str());
    }
  }
  co_return nullptr;
}

bool path_exists(const std::string& path) {
  struct stat info {};
  return !core::has_embedded_nul(path) && ::stat(path.c_str(), &info) == 0;
}

std::string metadata_text(const std::string& path, bool exists) {
  if (!exists) return "file does not exist";
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return "metadata error";
  return "size: " + std::to_string(info.st_size) + " bytes";
}

Task<Reply> debug_photo_paths(StateRef state) {
  auto library = co_await state->library.lock();
  auto list = library->get_all_photos();
  if (!list) co_return core::Err{"Failed to get photos: " + list.error().display()};
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  for (const Photo& photo : list->photos) {
    const bool thumbnail = path_exists(photo.thumbnail_path);
    const bool file = path_exists(photo.file_path);
    lines.push_back("Photo: " + photo.original_name + ", thumbnail: " + photo.thumbnail_path +
                    " (exists: " + (thumbnail ? "true" : "false") + "), file: " + photo.file_path +
                    " (exists: " + (file ? "true" : "false") + ")");
  }
  co_return lines;
}

Task<Reply> check_thumbnail_file(std::string path, StateRef) {
  const bool exists = path_exists(path);
  std::printf("Thumbnail check - path: %s, exists: %s, metadata: %s\n", path.c_str(),
              exists ? "true" : "false", metadata_text(path, exists).c_str());
  std::fflush(stdout);
  co_return exists;
}

std::vector<lib::Command> photo_commands() {
  using lib::async_command;
  return {
      async_command("init_photo_database", init_and_sweep, lib::AppHandle{}),
      async_command(
          "get_all_photos",
          [](StateRef state) {
            // A library of thousands of photos: its text is written straight from the rows.
            return locked(state, "Failed to get photos: ", [](PhotoDatabase& db) {
              return db.get_all_photos_json();
            });
          },
          State<PhotoDbState>{}),
      async_command("debug_photo_paths", debug_photo_paths, State<PhotoDbState>{}),
      async_command("check_thumbnail_file", check_thumbnail_file, Arg<std::string>{"thumbnailPath"},
                    State<PhotoDbState>{}),
      async_command(
          "upload_photo",
          [](PhotoUploadRequest request, StateRef state) {
            return blocking(state, "Failed to upload photo: ",
                            [request = std::move(request)](PhotoDatabase& db) mutable {
                              return db.upload_photo(std::move(request));
                            });
          },
          Arg<PhotoUploadRequest>{"request"}, State<PhotoDbState>{}),
      async_command("import_photo_from_path", import_photo_from_path, Arg<std::string>{"filePath"},
                    Arg<std::optional<std::string>>{"originalName"}, State<PhotoDbState>{}),
      async_command(
          "delete_photo",
          [](std::string id, StateRef state) {
            return locked(state, "Failed to delete photo: ", [id](PhotoDatabase& db) {
              return db.delete_photo(id);
            });
          },
          Arg<std::string>{"photoId"}, State<PhotoDbState>{}),
      async_command(
          "delete_all_photos",
          [](StateRef state) {
            return locked(state, "Failed to delete all photos: ", [](PhotoDatabase& db) {
              return db.delete_all_photos();
            });
          },
          State<PhotoDbState>{}),
      async_command(
          "record_photo_selection",
          [](std::string id, StateRef state) {
            return locked(state, "Failed to record photo selection: ", [id](PhotoDatabase& db) {
              return db.record_photo_selection(id);
            });
          },
          Arg<std::string>{"photoId"}, State<PhotoDbState>{}),
      async_command(
          "record_print_operation",
          [](PrintRecordRequest request, StateRef state) {
            return locked(state,
                          "Failed to record print operation: ", [request](PhotoDatabase& db) {
                            return db.record_print_operation(request);
                          });
          },
          Arg<PrintRecordRequest>{"request"}, State<PhotoDbState>{}),
  };
}

}  // namespace

std::vector<lib::Command> commands() {
  auto rows = photo_commands();
  for (auto& row : catalog_commands()) rows.push_back(std::move(row));
  return rows;
}

}  // namespace velmora::photo_db
