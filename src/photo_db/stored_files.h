#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "photo_db/errors.h"

namespace velmora::photo_db {

// Removes a stored file; a failure is a warning line on standard error, "Warning: Failed to
// delete {what} {path}: {error}". True when the file was removed.
bool remove_stored_file(const std::string& path, std::string_view what);

// The file a row's stored path stands for in the library whose photos folder is `photos_dir`:
// the path itself when it lies directly in that folder; else, for a library copied or moved with
// its rows still naming the old place, the file of the same name in that folder when there is
// one; else nothing, for the file belongs to another library.
std::optional<std::filesystem::path> library_file(const std::filesystem::path& photos_dir,
                                                  const std::string& stored_path);

// Removes the library's file for a row's stored path (remove_stored_file's warning on failure).
// A path that stands for no file of this library is left untouched, with the warning line
// "Warning: Kept {what} {path} outside the photos folder"; true only when a file was removed.
bool remove_library_file(const std::filesystem::path& photos_dir, const std::string& stored_path,
                         std::string_view what);

// The files one addition has written, removed again unless the addition completes, so that a
// failed addition leaves no file that no row names.
class NewFiles {
 public:
  NewFiles() = default;
  NewFiles(const NewFiles&) = delete;
  NewFiles& operator=(const NewFiles&) = delete;
  ~NewFiles();

  // Creates (or truncates) the file and writes `bytes`. A file that cannot be created fails with
  // the IO error; one that cannot be written with the IO error, or the image error when
  // `write_failure_is_image`.
  DbStatus write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                 bool write_failure_is_image);
  // The addition is complete: its files stay.
  void keep() { written_.clear(); }

 private:
  std::vector<std::filesystem::path> written_;
};

}  // namespace velmora::photo_db
