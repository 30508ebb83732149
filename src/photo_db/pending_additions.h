#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "photo_db/errors.h"

namespace velmora::photo_db {

// The additions that are between writing their first stored file and inserting their row: one
// empty file per addition, named by its identifier, in a folder beside the database. What a crash
// cuts short is named there, so that the start-up can tell its leftovers from the user's photos.
// Additions record and end themselves without the library lock, each with its own file.
class PendingAdditions {
 public:
  explicit PendingAdditions(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Records the identifier; an addition that cannot record itself writes nothing.
  DbStatus begin(std::string_view id) const;
  // The addition is over: its row is in, or its files are removed again. A failure is a warning
  // line on standard error (the next start-up then removes files that no row names).
  void end(std::string_view id) const;
  // The recorded identifiers that are the library's own; anything else there is ignored.
  std::vector<std::string> recorded() const;
  // Forgets every record, once the start-up has dealt with them.
  void clear() const;

 private:
  std::filesystem::path folder_;
};

}  // namespace velmora::photo_db
