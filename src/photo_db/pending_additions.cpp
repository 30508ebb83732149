#include "photo_db/pending_additions.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "core/fs_error.h"
#include "photo_db/naming.h"

namespace velmora::photo_db {

DbStatus PendingAdditions::begin(std::string_view id) const {
  std::FILE* file = std::fopen(file_.c_str(), "ab");
  if (file == nullptr) return fail(PhotoDbError::io(core::errno_text(errno)));
  const std::string line = std::string(id) + "\n";
  const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
  const int write_errno = errno;
  const bool closed = std::fclose(file) == 0;
  if (written && closed) return {};
  return fail(PhotoDbError::io(core::errno_text(written ? errno : write_errno)));
}

void PendingAdditions::clear() const {
  std::error_code error;
  std::filesystem::remove(file_, error);
  if (!error) return;
  std::fprintf(stderr, "Warning: Failed to clear the pending additions %s: %s\n", file_.c_str(),
               core::fs_error_text(error).c_str());
}

std::vector<std::string> PendingAdditions::recorded() const {
  std::vector<std::string> ids;
  std::ifstream in(file_);
  for (std::string line; std::getline(in, line);) {
    if (naming::is_library_file_name("thum_" + line + ".jpg")) ids.push_back(line);
  }
  return ids;
}

}  // namespace velmora::photo_db
