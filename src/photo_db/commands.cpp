#include "photo_db/commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "core/file_read.h"
#include "photo_db/catalog_commands.h"
#include "photo_db/command_support.h"
#include "photo_db/init.h"
#include "runtime/async_budget.h"

namespace velmora::photo_db {
namespace {

using command_support::locked;
using command_support::reply_of;
using command_support::StateRef;
using lib::Arg;
using lib::Reply;
using lib::State;
using runtime::Task;

// Decoding a photo takes much memory and a thread for long: only this many are decoded at once,
// the others wait their turn without holding a thread, so that the pool for blocking work always
// has threads left for the cheap commands.
runtime::AsyncBudget& decoding_places() {
  static auto* places =
      new runtime::AsyncBudget(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u));
  return *places;
}

// An addition: the photo is read (or decoded from base64), decoded and its thumbnail made, and
// its stored files written, on the pool for blocking work, before the library lock is taken;
// under the lock only the row is inserted. Waiting for a place or for the lock holds no thread.
template <class Prepare>
Task<Reply> add_to_library(StateRef state, std::string_view prefix, Prepare prepare) {
  std::optional<DbResult<PreparedPhoto>> prepared;
  {
    auto place = co_await decoding_places().reserve(1);
    prepared.emplace(co_await runtime::run_blocking(std::move(prepare)));
  }
  if (!*prepared) co_return reply_of(DbStatus(fail(std::move(*prepared).error())), prefix);
  StagedPhoto staged(state->pending, state->photos_dir, **prepared);
  auto write = [&staged] { return staged.write(); };
  if (auto written = co_await runtime::run_blocking(std::move(write)); !written) {
    co_return reply_of(std::move(written), prefix);
  }
  std::optional<DbResult<Photo>> added;
  {
    auto library = co_await state->library.lock();
    added.emplace(library->add_staged(staged));
  }
  if (*added) staged.keep();
  co_return reply_of(std::move(*added), prefix);
}

// The photo is named `original_name` when given (a phone's upload is saved under a name of the
// server's), else by the path.
Task<Reply> import_photo_from_path(std::string path, std::optional<std::string> original_name,
                                   StateRef state) {
  auto prepare = [path, original_name]() -> DbResult<PreparedPhoto> {
    auto file = read_import_file(path);
    if (!file) return fail(std::move(file).error());
    if (original_name && !original_name->empty()) file->name = *original_name;
    return prepare_import(std::move(*file));
  };
  return add_to_library(std::move(state), "Failed to import photo: ", std::move(prepare));
}

Task<Reply> upload_photo(PhotoUploadRequest request, StateRef state) {
  auto prepare = [request = std::move(request)]() mutable {
    return prepare_upload(std::move(request));
  };
  return add_to_library(std::move(state), "Failed to upload photo: ", std::move(prepare));
}

std::string unlisted_notice(const std::filesystem::path& photos_dir, std::size_t count) {
  const std::string files = count == 1 ? "1 photo file" : std::to_string(count) + " photo files";
  return "The photos folder " + photos_dir.string() + " holds " + files +
         " that the library does not list; they were left where they are.";
}

// Photo files that no row names are told about by the start that registers the library: a line
// on standard output, and the reply's text for the page. The reply is null when there is nothing
// to tell.
Task<Reply> init_photo_database_command(shell::App& app) {
  auto registered = init_photo_database(app);
  if (!registered) co_return core::Err{std::move(registered).error()};
  if (!registered->state || registered->sweep.unlisted == 0) co_return nullptr;
  auto notice = unlisted_notice(registered->state->photos_dir, registered->sweep.unlisted);
  std::printf("%s\n", notice.c_str());
  std::fflush(stdout);
  co_return nlohmann::ordered_json(std::move(notice));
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
      async_command("init_photo_database", init_photo_database_command, lib::AppHandle{}),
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
      async_command("upload_photo", upload_photo, Arg<PhotoUploadRequest>{"request"},
                    State<PhotoDbState>{}),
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
