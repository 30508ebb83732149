/*
 * Writes the files of an addition and removes stored files, limiting library removals to the
 * photos folder. remove_library_file first has library_file turn a row's path into a file in that
 * folder, then removes it. NewFiles remembers each file it creates and deletes them when
 * destroyed, unless keep() has emptied its list.
 */
#include "photo_db/stored_files.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "core/fs_error.h"
#include "photo_db/naming.h"

namespace velmora::photo_db {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

bool remove_stored_file(const std::string& path, std::string_view what) {
  std::error_code error;
  if (std::filesystem::remove(path, error)) return true;
  // A file that is already gone is a failed removal too.
  if (!error) error = std::make_error_code(std::errc::no_such_file_or_directory);
  std::fprintf(stderr, "Warning: Failed to delete %.*s %s: %s\n", static_cast<int>(what.size()),
               what.data(), path.c_str(), core::fs_error_text(error).c_str());
  return false;
}

std::optional<std::filesystem::path> library_file(const std::filesystem::path& photos_dir,
                                                  const std::string& stored_path) {
  auto folder = photos_dir.lexically_normal();
  // A trailing slash leaves an empty last part, which would spoil the comparison below:
  // "/a/photos/" becomes "/a/photos".
  if (!folder.has_filename()) folder = folder.parent_path();
  const auto path = std::filesystem::path(stored_path).lexically_normal();
  // Normalised first, so "/a/photos/x/../p.jpg" counts as lying directly in "/a/photos".
  if (path.has_filename() && path.parent_path() == folder) return path;
  const auto name = naming::file_name(stored_path);
  if (!name) return std::nullopt;
  const auto own = folder / *name;
  std::error_code error;
  // symlink_status does not follow links, so a dangling link still counts as present. Only
  // not_found gives nothing; after other errors the path is returned, and the removal reports the
  // problem.
  if (std::filesystem::symlink_status(own, error).type() == std::filesystem::file_type::not_found) {
    return std::nullopt;
  }
  return own;
}

bool remove_library_file(const std::filesystem::path& photos_dir, const std::string& stored_path,
                         std::string_view what) {
  const auto path = library_file(photos_dir, stored_path);
  if (path) return remove_stored_file(path->string(), what);
  std::fprintf(stderr, "Warning: Kept %.*s %s outside the photos folder\n",
               static_cast<int>(what.size()), what.data(), stored_path.c_str());
  return false;
}

DbStatus NewFiles::write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         bool write_failure_is_image) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return fail(PhotoDbError::io(core::errno_text(errno)));
  // Listed once the file exists and before writing, so a partly written file is removed too.
  written_.push_back(path);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  // Saved now, because fclose may change errno.
  const int write_errno = errno;
  // Closing flushes buffered bytes, so a full disk may show only here. release() keeps the deleter
  // from closing the file again.
  const bool closed = std::fclose(file.release()) == 0;
  if (written && closed) return {};
  const std::string text = core::errno_text(written ? errno : write_errno);
  return fail(write_failure_is_image ? PhotoDbError::image(text) : PhotoDbError::io(text));
}

NewFiles::~NewFiles() {
  for (const auto& path : written_) remove_stored_file(path.string(), "file");
}

}  // namespace velmora::photo_db
