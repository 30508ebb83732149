#pragma once

#include <optional>
#include <string>

#include "printing/spooler.h"

namespace velmora::printing {

// A paper size as the user reads it: "508 × 762 mm".
std::string paper_size_text(const spooler::Paper& paper);

// Why the printer cannot print on the paper, in words the user can act on, or nothing when it
// can. `device` is the printer opened for that paper.
std::optional<std::string> paper_refusal(const std::string& printer, const spooler::Paper& paper,
                                         const spooler::DeviceContext& device);

}  // namespace velmora::printing
