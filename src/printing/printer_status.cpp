/*
 * Turns a queue's state, reason list and accepting flag into one status text. The reasons are
 * split at commas and parted from their severity suffix, then a fixed ladder of tests runs and the
 * first match wins, so the order of the tests is the priority.
 */
#include "printing/printer_status.h"

#include <algorithm>
#include <array>
#include <vector>

namespace velmora::printing {
namespace {

// The keyword points into the caller's text, so a Reason must not outlive it.
struct Reason {
  std::string_view keyword;
  bool error = false;  // reported with the -error suffix
};

Reason parse_reason(std::string_view text) {
  static constexpr std::array<std::string_view, 3> kSuffixes = {"-report", "-warning", "-error"};
  for (auto suffix : kSuffixes) {
    // The strict comparison leaves a bare "-error" whole, as a keyword without the error flag.
    if (text.size() > suffix.size() && text.ends_with(suffix)) {
      return {text.substr(0, text.size() - suffix.size()), suffix == "-error"};
    }
  }
  return {text, false};
}

std::vector<Reason> parse_reasons(std::string_view reasons) {
  std::vector<Reason> parsed;
  while (!reasons.empty()) {
    const auto comma = reasons.find(',');
    // Without a comma the count is npos, and substr then takes all that is left.
    auto item = reasons.substr(0, comma);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (!item.empty()) parsed.push_back(parse_reason(item));
    if (comma == std::string_view::npos) break;
    reasons.remove_prefix(comma + 1);
  }
  return parsed;
}

bool has(const std::vector<Reason>& reasons, std::string_view keyword) {
  return std::any_of(reasons.begin(), reasons.end(),
                     [&](const Reason& reason) { return reason.keyword == keyword; });
}

}  // namespace

std::string printer_status_text(int state, std::string_view reasons_text, bool accepting) {
  const auto reasons = parse_reasons(reasons_text);
  static constexpr std::array<std::string_view, 4> kOffline = {"offline", "shutdown", "timed-out",
                                                               "connecting-to-device"};
  if (std::any_of(kOffline.begin(), kOffline.end(),
                  [&](std::string_view keyword) { return has(reasons, keyword); })) {
    return "Offline";
  }
  // Must precede the error test, which also matches a stopped queue: state 5 with
  // "paused,media-empty-error" gives "Paused", not "Error".
  if (state == kQueueStopped && has(reasons, "paused")) return "Paused";
  const bool error_reason = std::any_of(reasons.begin(), reasons.end(),
                                        [](const Reason& reason) { return reason.error; });
  if (state == kQueueStopped || error_reason) return "Error";
  if (!accepting) return "Not Available";
  if (state == kQueueProcessing) return "Printing";
  if (state == kQueueIdle) return "Ready";
  return "Unknown";
}

}  // namespace velmora::printing
