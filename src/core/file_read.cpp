#include "core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <optional>

#include "core/fs_error.h"

namespace velmora::core {
namespace {

struct OpenFile {
  int fd;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

std::string too_large(std::uint64_t limit) {
  return "the file is larger than " + std::to_string(limit) + " bytes";
}

// Why the file that `info` describes is not read, or nothing.
std::optional<std::string> refusal(const struct stat& info, std::uint64_t limit) {
  if (S_ISDIR(info.st_mode)) return errno_text(EISDIR);
  if (!S_ISREG(info.st_mode)) return std::string("not a regular file");
  if (static_cast<std::uint64_t>(info.st_size) > limit) return too_large(limit);
  return std::nullopt;
}

}  // namespace

bool has_embedded_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

Result<std::vector<std::uint8_t>> read_regular_file(const std::string& path, std::uint64_t limit) {
  if (has_embedded_nul(path)) return Err{std::string("the path contains a NUL character")};
  // Looked at before opening, so that no device is opened; and again on the opened file, which
  // may have been replaced in between.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return Err{errno_text(errno)};
  if (auto refused = refusal(info, limit)) return Err{std::move(*refused)};
  const OpenFile file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (file.fd < 0) return Err{errno_text(errno)};
  if (::fstat(file.fd, &info) != 0) return Err{errno_text(errno)};
  if (auto refused = refusal(info, limit)) return Err{std::move(*refused)};
  std::vector<std::uint8_t> bytes;
  try {
    bytes.resize(static_cast<std::size_t>(info.st_size));
  } catch (const std::bad_alloc&) {
    return Err{errno_text(ENOMEM)};
  }
  // Into the buffer sized by the file's length; what a growing file adds goes through `chunk`, up
  // to the limit.
  std::uint8_t chunk[1 << 16];
  std::size_t filled = 0;
  for (;;) {
    const bool room = filled < bytes.size();
    const ssize_t got = room ? ::read(file.fd, bytes.data() + filled, bytes.size() - filled)
                             : ::read(file.fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Err{errno_text(errno)};
    if (got == 0) break;
    if (!room) bytes.insert(bytes.end(), chunk, chunk + got);
    filled += static_cast<std::size_t>(got);
    if (filled > limit) return Err{too_large(limit)};
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace velmora::core
