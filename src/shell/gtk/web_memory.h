#pragma once

#include <webkit2/webkit2.h>

namespace velmora::shell::gtk {

// How the web process gives memory back. By default it looks every 30 s and releases nothing
// below a third of 3 GB, so a page idle after a print keeps that print's garbage (its canvases,
// its pictures' pixels), and each print of a run starts higher than the last. It looks every 2 s
// here, releases caches and collects above 600 MB, and releases all it can near 1.2 GB; it is
// never ended for its size. The caller frees the settings.
WebKitMemoryPressureSettings* web_process_memory_settings();

}  // namespace velmora::shell::gtk
