#pragma once

namespace velmora::lib {

// Assembles and runs the application with the process's arguments ("--automation" lets WebDriver
// control the main view); ends the process with the event loop's exit code.
[[noreturn]] void run(int argc, char** argv);

}  // namespace velmora::lib
