#pragma once

#include <string>

#include "core/result.h"
#include "shell/app.h"

namespace velmora::printing {

// Opens the printer's properties in the system's printer configuration tool when one answers on
// the session bus, else the printer's page of the scheduler's web interface; with a blank name,
// the list of printers of the same. Returns once the tool or page was asked to open.
core::Status open_printer_settings(shell::App& app, const std::string& name);

// The scheduler's web page of that printer (name percent-encoded), or of all printers.
std::string printer_web_page(const std::string& name);

}  // namespace velmora::printing
