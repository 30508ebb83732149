#pragma once

#include <webkit2/webkit2.h>

namespace velmora::shell::gtk {

// How the web process gives memory back. By default it releases nothing below a third of 3 GB,
// so the caches a print fills stay after it. Here, above 400 MB it releases its caches, and near
// 1.2 GB it also collects garbage, in the page and in its workers; it is never ended for its
// size. It looks every 30 s, as it does by default: a look reads the process's whole memory map
// on the page thread, which took 40 to 110 ms in a process of 0.8 to 1 GB while a print's
// workers were mapping memory, and looking every 2 s put such a stall into most prints. A
// print's garbage leaves with its worker, about 20 s after the print, so the rarer looks kept a
// run of prints as low as the frequent ones did. The caller frees the settings.
WebKitMemoryPressureSettings* web_process_memory_settings();

}  // namespace velmora::shell::gtk
