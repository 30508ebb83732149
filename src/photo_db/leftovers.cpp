#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "core/fs_error.h"
#include "photo_db/database.h"
#include "photo_db/naming.h"
#include "photo_db/stored_files.h"

namespace velmora::photo_db {
namespace {

constexpr std::string_view THUMBNAIL_PREFIX = "thum_";
constexpr std::size_t ID_LENGTH = 36;

// The file names of every stored photo and thumbnail that a row names.
DbResult<std::set<std::string, std::less<>>> referenced_names(Connection& conn) {
  std::set<std::string, std::less<>> names;
  auto read = conn.query("SELECT file_path, thumbnail_path FROM photos",
                         [&](const Statement& row) -> DbStatus {
                           for (const int column : {0, 1}) {
                             if (auto name = naming::file_name(row.column_text(column))) {
                               names.insert(std::move(*name));
                             }
                           }
                           return {};
                         });
  if (!read) return fail(std::move(read).error());
  return names;
}

// The identifier in a name the library gives its files.
std::string_view id_of(std::string_view name) {
  if (name.starts_with(THUMBNAIL_PREFIX)) name.remove_prefix(THUMBNAIL_PREFIX.size());
  return name.substr(0, ID_LENGTH);
}

bool is_regular(const std::filesystem::directory_entry& entry) {
  std::error_code error;
  return entry.symlink_status(error).type() == std::filesystem::file_type::regular;
}

}  // namespace

// Only the files of an addition recorded as pending are ever removed: a photo file that no row
// names may be one the database lost (a removed, emptied or older photos.db), and it stays. A
// database just created names nothing, so then nothing is removed at all.
DbResult<FolderSweep> PhotoDatabase::sweep_photos_folder(bool fresh) {
  auto referenced = referenced_names(conn_);
  if (!referenced) return fail(std::move(referenced).error());
  const auto pending = fresh ? std::vector<std::string>{} : pending_.recorded();
  FolderSweep sweep;
  std::error_code error;
  std::filesystem::directory_iterator entry(photos_dir_, error);
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    const auto name = entry->path().filename().string();
    if (!naming::is_library_file_name(name) || referenced->contains(name)) continue;
    if (!is_regular(*entry)) continue;
    const bool cut_short = std::ranges::find(pending, id_of(name)) != pending.end();
    if (cut_short && remove_stored_file(entry->path().string(), "unfinished addition's file")) {
      std::printf("Removed unfinished addition's file: %s\n", entry->path().c_str());
      ++sweep.removed;
    } else if (!cut_short && !name.starts_with(THUMBNAIL_PREFIX)) {
      ++sweep.unlisted;
    }
  }
  std::fflush(stdout);
  if (error) return fail(PhotoDbError::io(core::fs_error_text(error)));
  pending_.clear();
  return sweep;
}

}  // namespace velmora::photo_db
