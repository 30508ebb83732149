#pragma once

#include <webkit2/webkit2.h>

namespace velmora::shell::gtk {

// How the web process gives memory back. By default it looks every 30 s and releases nothing
// below a third of 3 GB, so the garbage of a print (its canvases, its pictures' pixels) stays
// after it, and each print of a run starts higher than the last. Here it looks every 2 s: above
// 600 MB it releases its caches, and near 1.2 GB it also collects garbage, in the page and in
// its workers, which a print's peak reaches. It is never ended for its size. Each look costs the
// web process about 40 ms of CPU, about 2 % of a core while the window is open. Looking every 5
// or 10 s missed the moment above 1.2 GB of a page that made 800 MB of garbage at once, and the
// garbage stayed; every 2 s caught it, and the garbage went. The caller frees the settings.
WebKitMemoryPressureSettings* web_process_memory_settings();

}  // namespace velmora::shell::gtk
