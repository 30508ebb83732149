#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "photo_db/errors.h"

namespace velmora::photo_db {

// Removes a stored file; a failure is a warning line on standard error, "Warning: Failed to
// delete {what} {path}: {error}". True when the file was removed.
bool remove_stored_file(const std::string& path, std::string_view what);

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
