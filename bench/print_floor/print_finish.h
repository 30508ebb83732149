// The print enhancement after the analysis, step for step as the front end runs it on the
// colour channels: the gamma table (composed with the lift when nothing runs between them),
// the bilateral denoise of noisy photos, the brightness lift with its gentler form on skin, and
// the unsharp mask matched to the resolution.
#pragma once

#include <opencv2/core.hpp>
#include <string>

#include "print_measures.h"

namespace print_floor {

struct FinishPlan {
  double gamma;
  double brightness_percent;
  bool denoise, protect_skin, sharpen;
};

FinishPlan plan_finish(const Analysis& analysis, double compensation_percent);

std::string describe(const FinishPlan& plan);

// Milliseconds spent in each of the finishing steps.
struct FinishTimes {
  double gamma = 0, denoise = 0, lift = 0, sharpen = 0;
};

// The images the steps work in; kept between prints when memory is reused.
struct FinishBuffers {
  cv::Mat toned, denoised, lifted, ycrcb, skin, dilated, gentle, blurred, detail, grey, below,
      sharpened;
};

// Finishes the BGR photo; answers the finished photo, one of the buffers.
const cv::Mat& finish(const cv::Mat& bgr, const FinishPlan& plan, double dpi, FinishBuffers& b,
                      FinishTimes& times);

}  // namespace print_floor
