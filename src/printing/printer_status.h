#pragma once

#include <string>
#include <string_view>

namespace velmora::printing {

// The queue states the scheduler reports in printer-state.
inline constexpr int kQueueIdle = 3;
inline constexpr int kQueueProcessing = 4;
inline constexpr int kQueueStopped = 5;

// The status text of a queue from its printer-state, its printer-state-reasons (a comma-separated
// list of keywords, each possibly ending in -report, -warning or -error) and whether it accepts
// jobs: "Offline", "Paused", "Error", "Not Available", "Printing", "Ready" or "Unknown".
std::string printer_status_text(int state, std::string_view reasons, bool accepting);

}  // namespace velmora::printing
