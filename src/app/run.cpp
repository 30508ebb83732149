#include "app/run.h"

#include <cstdio>
#include <cstdlib>

namespace velmora::lib {

void run() {
  std::fputs("velmora: the desktop shell is not built yet; nothing to show.\n", stderr);
  std::exit(EXIT_FAILURE);
}

}  // namespace velmora::lib
