#pragma once

#include "shell/context.h"

namespace velmora::config {

// The application's compiled-in configuration: identity, the windows "main" and "splashscreen",
// the main window's grants and the embedded front-end files. Needs a deep stack: call it on a
// thread with 8 MiB.
shell::Context build_context();

}  // namespace velmora::config
