#pragma once

namespace velmora::lib {

// Assembles and runs the application; ends the process with the event loop's exit code.
[[noreturn]] void run();

}  // namespace velmora::lib
