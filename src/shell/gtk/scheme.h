#pragma once

#include <webkit2/webkit2.h>

#include <span>

#include "shell/context.h"

namespace velmora::shell::gtk {

// Serves the embedded files at the application's origin. `files` must outlive the context.
void register_app_scheme(WebKitWebContext* context, std::span<const EmbeddedFile> files);

}  // namespace velmora::shell::gtk
