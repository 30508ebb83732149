#include "floor_print.h"

#include <sys/resource.h>

#include <cmath>

#include "stopwatch.h"

namespace print_floor {
namespace {

constexpr double kMmPerInch = 25.4;

int pixels(double mm, double dpi) {
  return static_cast<int>(std::floor(mm / kMmPerInch * dpi + 0.5));
}

long minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// The photo's size on the page as the settings give it: the frame's opening as the editor
// shows it, already turned to the photo.
cv::Size target_of(const Job& job) {
  return {pixels(job.photo_w_mm, job.dpi), pixels(job.photo_h_mm, job.dpi)};
}

// The photo's finishing steps, with the analysis first; answers the finished photo.
const cv::Mat& finished(const Job& job, const cv::Mat& photo, Workspace& w, PrintTimes& times,
                        PrintRecord& record) {
  Analysis analysis;
  times.analysis = timed([&] { analysis = measure_for_print(photo, w.measures); });
  record.plan = plan_finish(analysis, job.compensation_percent);
  return finish(photo, record.plan, job.dpi, w.finish, times.finish);
}

// Shrunk to the target first, the photo is finished on the target's pixels; to be enlarged,
// it is finished on its own shown pixels first, as the front end orders the steps.
cv::Mat fitted_and_finished(const Job& job, Workspace& w, PrintTimes& times, PrintRecord& record) {
  const cv::Mat& decoded = w.photo.decoded;
  const FitPlan plan = fit_plan_of(decoded.size(), target_of(job));
  record.enlarged = plan.enlarges();
  cv::Mat fitted;
  if (record.enlarged) {
    const cv::Mat& photo = finished(job, decoded(plan.region), w, times, record);
    times.fit = timed([&] { fitted = resized_and_cut(photo, plan, w.photo); });
    return fitted;
  }
  times.fit = timed([&] { fitted = resized_and_cut(decoded(plan.region), plan, w.photo); });
  return finished(job, fitted, w, times, record);
}

}  // namespace

PrintTimes print_once(const Job& job, Workspace& w, PrintRecord& record) {
  PrintTimes times;
  const long faults = minor_faults();
  const auto start = Clock::now();
  const cv::Size sheet(pixels(job.paper_w_mm, job.dpi), pixels(job.paper_h_mm, job.dpi));
  times.decode =
      timed([&] { record.shrink_factor = decode_for_target(job.photo, target_of(job), w.photo); });
  const cv::Mat photo = fitted_and_finished(job, w, times, record);
  times.page = timed([&] {
    compose_page(photo, sheet, w.page);
    encode_page(w.page);
  });
  times.total = milliseconds_since(start);
  times.page_faults = minor_faults() - faults;
  record.decoded = w.photo.decoded.size();
  record.photo = photo.size();
  record.sheet = sheet;
  return times;
}

}  // namespace print_floor
