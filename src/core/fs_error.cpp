/*
 * Builds display texts for failures from the system's message, trimmed of trailing white space,
 * and the error number.
 */
#include "core/fs_error.h"

#include <string.h>

namespace velmora::core {

std::string errno_text(int error_number) {
  char buffer[256];
  // GNU strerror_r: returns the message, which may or may not live in `buffer`.
  std::string message = strerror_r(error_number, buffer, sizeof buffer);
  while (!message.empty() && (message.back() == ' ' || message.back() == '\n' ||
                              message.back() == '\r' || message.back() == '\t')) {
    message.pop_back();
  }
  return message + " (error code " + std::to_string(error_number) + ")";
}

std::string fs_error_text(const std::error_code& error) {
  // In both categories the value is an errno number on this platform; other categories number
  // their errors themselves, so only their own message fits.
  if (error.category() == std::generic_category() || error.category() == std::system_category()) {
    return errno_text(error.value());
  }
  return error.message() + " (error " + std::to_string(error.value()) + ")";
}

}  // namespace velmora::core
