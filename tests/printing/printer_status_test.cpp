/*
 * Checks the status text derived from a queue's state, its comma-separated reasons and whether it
 * takes jobs. Rows that differ in a single input show which one wins when several apply.
 */
#include "printing/printer_status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::printing {
namespace {

TEST(PrinterStatus, MapsQueueStateReasonsAndAcceptance) {
  struct Case {
    int state;
    std::string reasons;
    bool accepting;
    std::string text;
  };
  // An offline reason wins over a pause ("paused,shutdown"), and a pause wins over refusing jobs.
  // The word "paused" has no effect on the processing queue, which still reads Printing. A
  // "-warning" ending leaves an idle queue Ready while "-error" makes it Error. States 0 and 7
  // match none of the named ones.
  const std::vector<Case> cases = {
      {kQueueIdle, "none", true, "Ready"},
      {kQueueIdle, "", true, "Ready"},
      {kQueueProcessing, "none", true, "Printing"},
      {kQueueStopped, "paused", true, "Paused"},
      {kQueueStopped, "none", true, "Error"},
      {kQueueStopped, "media-empty-error", true, "Error"},
      {kQueueIdle, "toner-low-warning", true, "Ready"},
      {kQueueIdle, "media-jam-error", true, "Error"},
      {kQueueIdle, "none", false, "Not Available"},
      {kQueueStopped, "paused", false, "Paused"},
      {kQueueIdle, "offline-report", true, "Offline"},
      {kQueueProcessing, "connecting-to-device", true, "Offline"},
      {kQueueIdle, "timed-out-error", true, "Offline"},
      {kQueueStopped, "paused,shutdown", true, "Offline"},
      {kQueueProcessing, "cover-open-warning,paused", true, "Printing"},
      {kQueueIdle, "error", true, "Ready"},  // a keyword, not a suffix
      {0, "none", true, "Unknown"},
      {7, "none", true, "Unknown"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(printer_status_text(c.state, c.reasons, c.accepting), c.text)
        << c.state << " " << c.reasons << " " << c.accepting;
  }
}

}  // namespace
}  // namespace velmora::printing
