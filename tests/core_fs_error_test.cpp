/*
 * Pins how a system error is worded, from a bare errno value and from a std::error_code alike.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "core/fs_error.h"

namespace velmora::core {
namespace {

TEST(FsError, IsTheSystemMessageAndTheCode) {
  EXPECT_EQ(errno_text(ENOENT), "No such file or directory (error code 2)");
  EXPECT_EQ(errno_text(EACCES), "Permission denied (error code 13)");

  std::error_code error;
  // Given an error_code, file_size does not throw but returns -1 cast to uintmax_t and fills in
  // the code.
  EXPECT_EQ(std::filesystem::file_size("/nonexistent/velmora", error),
            static_cast<std::uintmax_t>(-1));
  EXPECT_EQ(fs_error_text(error), "No such file or directory (error code 2)");
}

}  // namespace
}  // namespace velmora::core
