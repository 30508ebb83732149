/*
 * Words a paper size for messages and says why a printer cannot use it.
 */
#include "printing/paper_check.h"

#include <cmath>

#include "printing/trace_format.h"

namespace velmora::printing {
namespace {

// The comparison already turns NaN away; isfinite is there for infinity.
bool is_side(float mm) { return std::isfinite(mm) && mm > 0.0f; }

}  // namespace

std::string paper_size_text(const spooler::Paper& paper) {
  return float_text(paper.width_mm) + " × " + float_text(paper.height_mm) + " mm";
}

std::optional<std::string> paper_refusal(const std::string& printer, const spooler::Paper& paper,
                                         const spooler::DeviceContext& device) {
  // Tested before the device, so that a size like 0 × 297 is blamed on the size and not on the
  // printer.
  if (!is_side(paper.width_mm) || !is_side(paper.height_mm)) {
    return paper_size_text(paper) + " is not a paper size";
  }
  if (!device.takes_paper()) {
    return "printer " + printer + " does not take " + paper_size_text(paper) + " paper";
  }
  return std::nullopt;
}

}  // namespace velmora::printing
