/*
 * Does blocking file-system work and reports a failure as a FileError with display text, a kind
 * name and the system's error number. Failures of direct system calls go through from_errno, while
 * create_folder fills the same fields from a std::error_code.
 */
#include "http_server/file_ops.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

#include "core/fs_error.h"

namespace velmora::http_server {
namespace {

std::string kind_of(int error_number) {
  switch (error_number) {
    case ENOENT:
      return "NotFound";
    case EACCES:
    case EPERM:
      return "PermissionDenied";
    case EEXIST:
      return "AlreadyExists";
    case ENOTDIR:
      return "NotADirectory";
    case EISDIR:
      return "IsADirectory";
    case ENOSPC:
    case EDQUOT:
      return "StorageFull";
    case EROFS:
      return "ReadOnlyFilesystem";
    case ENAMETOOLONG:
      return "InvalidFilename";
    default:
      return "Other";
  }
}

FileError from_errno(int error_number) {
  return {core::errno_text(error_number), kind_of(error_number), error_number};
}

// One write may take fewer bytes than asked, so the loop drops what was taken and offers the rest.
// A call interrupted by a signal is repeated; empty content makes no call and succeeds.
core::Result<void, FileError> write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return core::Err{from_errno(errno)};
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

core::Result<void, FileError> create_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error)
    return core::Err{FileError{core::fs_error_text(error), kind_of(error.value()), error.value()}};
  return {};
}

core::Result<void, FileError> check_writable(const std::filesystem::path& folder) {
  std::string probe = (folder / ".write-check-XXXXXX").string();
  // mkostemp replaces the six X in place, so afterwards probe holds the name that unlink needs.
  const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) return core::Err{from_errno(errno)};
  ::close(fd);
  if (::unlink(probe.c_str()) != 0) return core::Err{from_errno(errno)};
  return {};
}

core::Result<void, FileError> write_whole_file(const std::filesystem::path& path,
                                               std::string_view content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // This return comes before the removal below, so a file that could not be opened is left alone.
  if (fd < 0) return core::Err{from_errno(errno)};
  auto written = write_all(fd, content);
  // Closing can report a write error that came late. Its error is taken only when the writing
  // succeeded, so the first failure is the one returned.
  if (::close(fd) != 0 && written) written = core::Err{from_errno(errno)};
  if (!written) {
    std::error_code ignored;  // a failed removal of the partial file changes nothing
    std::filesystem::remove(path, ignored);
  }
  return written;
}

}  // namespace velmora::http_server
