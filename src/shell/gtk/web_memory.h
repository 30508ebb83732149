#pragma once

#include <webkit2/webkit2.h>

namespace velmora::shell::gtk {

// How the web process gives memory back. By default it releases nothing below a third of 3 GB,
// so the caches a print fills stay after it. Here, above 400 MB it releases its caches, and near
// 1.2 GB it also collects garbage, in the page and in its workers; it is never ended for its
// size. It looks every 2 minutes. A look reads the process's whole memory map on the page thread:
// about 40 ms in an idle window, and 60 to 110 ms in a process of 0.8 to 1 GB while a print's
// workers were mapping memory. Looking every 2 s put such a stall into most prints; every 30 s
// (WebKit's own period), a print now and then still met one. A print's memory leaves with its
// worker, about 20 s after the print, whatever the looks, so rare looks only delay giving back
// the caches. The caller frees the settings.
WebKitMemoryPressureSettings* web_process_memory_settings();

}  // namespace velmora::shell::gtk
