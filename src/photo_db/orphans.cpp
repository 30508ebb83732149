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

}  // namespace

// An addition writes its files before its row, so one cut short by a crash leaves files that no
// row names. Only names the library itself gives are candidates: anything else in the folder was
// put there by someone else and stays.
DbResult<std::size_t> PhotoDatabase::remove_orphan_files() {
  auto referenced = referenced_names(conn_);
  if (!referenced) return fail(std::move(referenced).error());
  std::error_code error;
  std::filesystem::directory_iterator entry(photos_dir_, error);
  std::size_t removed = 0;
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    const auto name = entry->path().filename().string();
    if (!naming::is_library_file_name(name) || referenced->contains(name)) continue;
    std::error_code status_error;
    if (entry->symlink_status(status_error).type() != std::filesystem::file_type::regular) continue;
    if (!remove_stored_file(entry->path().string(), "unreferenced file")) continue;
    std::printf("Removed unreferenced library file: %s\n", entry->path().c_str());
    ++removed;
  }
  std::fflush(stdout);
  if (error) return fail(PhotoDbError::io(core::fs_error_text(error)));
  return removed;
}

}  // namespace velmora::photo_db
