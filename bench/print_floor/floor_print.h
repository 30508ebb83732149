// One print through every step, from the photo's file to the page's JPEG, timed step by step.
#pragma once

#include <string>

#include "photo_fit.h"
#include "print_finish.h"
#include "print_measures.h"
#include "print_page.h"

namespace print_floor {

struct Job {
  std::string photo;
  double paper_w_mm, paper_h_mm, photo_w_mm, photo_h_mm, dpi;
  double compensation_percent;
};

// Every image a print works in. A new one for each print pays the page faults a first print
// pays; one kept between prints shows what the steps themselves cost.
struct Workspace {
  PhotoBuffers photo;
  MeasureBuffers measures;
  FinishBuffers finish;
  PageBuffers page;
};

// Milliseconds a step, the print's own page faults, and what the photo went through.
struct PrintTimes {
  double decode = 0, fit = 0, analysis = 0, page = 0, total = 0;
  FinishTimes finish;
  long page_faults = 0;
};

struct PrintRecord {
  int shrink_factor;
  cv::Size decoded, photo, sheet;
  bool enlarged;
  FinishPlan plan;
};

PrintTimes print_once(const Job& job, Workspace& workspace, PrintRecord& record);

}  // namespace print_floor
