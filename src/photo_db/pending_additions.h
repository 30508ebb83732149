#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "photo_db/errors.h"

namespace velmora::photo_db {

// The additions that are between writing their first stored file and inserting their row, kept
// in a small file beside the database: one identifier a line. What a crash cuts short is named
// here, so that the start-up can tell its leftovers from the user's photos.
class PendingAdditions {
 public:
  explicit PendingAdditions(std::filesystem::path file) : file_(std::move(file)) {}

  const std::filesystem::path& file() const { return file_; }

  // Records the identifier; an addition that cannot record itself writes nothing.
  DbStatus begin(std::string_view id) const;
  // The additions recorded are over (their rows are in, or their files removed again). A failure
  // is a warning line on standard error: the next start-up only looks at names no row has.
  void clear() const;
  // The recorded identifiers that are the library's own (anything else in the file is ignored).
  std::vector<std::string> recorded() const;

 private:
  std::filesystem::path file_;
};

}  // namespace velmora::photo_db
