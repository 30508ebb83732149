/*
 * Keeps a record of photo additions in progress as empty files in one folder, each named by the
 * photo's identifier. The file's existence is the whole record. StagedPhoto begins and ends one
 * around its writes; the folder sweep reads those left behind and then clears them.
 */
#include "photo_db/pending_additions.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "core/fs_error.h"
#include "photo_db/naming.h"

namespace velmora::photo_db {
namespace {

void warn(std::string_view what, const std::filesystem::path& path, const std::error_code& error) {
  std::fprintf(stderr, "Warning: Failed to %.*s %s: %s\n", static_cast<int>(what.size()),
               what.data(), path.c_str(), core::fs_error_text(error).c_str());
}

}  // namespace

DbStatus PendingAdditions::begin(std::string_view id) const {
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) return fail(PhotoDbError::io(core::fs_error_text(error)));
  std::FILE* file = std::fopen((folder_ / id).c_str(), "wb");
  if (file == nullptr) return fail(PhotoDbError::io(core::errno_text(errno)));
  if (std::fclose(file) != 0) return fail(PhotoDbError::io(core::errno_text(errno)));
  return {};
}

void PendingAdditions::end(std::string_view id) const {
  std::error_code error;
  // remove() returns false without an error when the record is already gone, and that passes
  // silently.
  if (!std::filesystem::remove(folder_ / id, error) && error) {
    warn("end the pending addition", folder_ / id, error);
  }
}

std::vector<std::string> PendingAdditions::recorded() const {
  std::vector<std::string> ids;
  std::error_code error;
  std::filesystem::directory_iterator entry(folder_, error);
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    const auto id = entry->path().filename().string();
    // Wrapped as a thumbnail name to reuse the UUID check; other files in the folder are ignored.
    if (naming::is_library_file_name("thum_" + id + ".jpg")) ids.push_back(id);
  }
  return ids;
}

void PendingAdditions::clear() const {
  std::error_code error;
  // Removes the folder too; begin() creates it again when needed.
  std::filesystem::remove_all(folder_, error);
  if (error) warn("clear the pending additions", folder_, error);
}

}  // namespace velmora::photo_db
