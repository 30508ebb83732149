/*
 * Builds one path for each kind of input a file reader must refuse, paired with the exact error
 * text expected.
 */
#include "support/hostile_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>

#include "core/file_read.h"
#include "core/fs_error.h"

namespace velmora::testing {

std::vector<HostilePath> hostile_paths(const std::filesystem::path& root) {
  const auto fifo = root / "pipe.jpg";
  // `mkfifo` fails on an existing name, so `root` must not already hold this pipe.
  EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto folder = root / "folder.jpg";
  std::filesystem::create_directories(folder);
  const auto sparse = root / "huge.jpg";
  std::ofstream(sparse).close();
  // Growing the file by resizing writes no data, so the test avoids producing the full size.
  std::filesystem::resize_file(sparse, core::MAX_FILE_READ_BYTES + 1);
  const auto real = root / "real.txt";
  std::ofstream(real) << "not to be read";
  const std::string not_regular = "not a regular file";
  return {
      {"a named pipe", fifo.string(), not_regular},
      {"a device", "/dev/zero", not_regular},
      {"a folder", folder.string(), core::errno_text(EISDIR)},
      {"an oversized file", sparse.string(), "the file is larger than 536870912 bytes"},
      {"a path with a NUL", real.string() + std::string(1, '\0') + ".jpg",
       "the path contains a NUL character"},
  };
}

}  // namespace velmora::testing
