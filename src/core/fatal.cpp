/*
 * Prints the message to standard error, flushes it and aborts without unwinding the stack.
 */
#include "core/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace velmora::core {

void fatal(std::string_view what) {
  std::fprintf(stderr, "fatal: %.*s\n", static_cast<int>(what.size()), what.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace velmora::core
