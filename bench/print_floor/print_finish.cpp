/*
 * Turns the analysis into a plan of finishing steps and runs that plan on a BGR photo. The plan
 * fixes the gamma, the lift and which optional steps run; the finish then passes the picture from
 * buffer to buffer, each step reading what the last one wrote. The input photo is not written to.
 * The result lives in the caller's buffers, so it holds only until they are used again.
 */
#include "print_finish.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "stopwatch.h"
#include "tone_tables.h"

namespace print_floor {
namespace {

// The gates the front end sets on its sharpness and noise measures.
constexpr double kSoftBelow = 0.45;
constexpr double kNoisyAbove = 0.2;
constexpr double kDenoiseStrength = 5;

// The first match wins: a night photo of brightness 0.2 gets 0.9, though it would also pass the
// test for 0.8. The word "night" must stay the one `type_of` answers.
double gamma_for(const Analysis& a) {
  if (a.skin) return 0.85;
  if (a.type == "night") return 0.9;
  if (a.brightness < 0.35) return 0.8;
  return 0.95;
}

cv::Mat lut_of(const ToneTable& table) {
  // The matrix only wraps the table's memory, and callers pass temporaries; the clone gives the
  // lookup its own copy.
  return cv::Mat(1, 256, CV_8U, const_cast<std::uint8_t*>(table.data())).clone();
}

// The full lift, with half of it copied over it on the dilated skin mask (hard edged).
void lift_with_skin_protection(const cv::Mat& bgr, double percent, FinishBuffers& b) {
  cv::cvtColor(bgr, b.ycrcb, cv::COLOR_BGR2YCrCb);
  // The mask comes from the toned picture, not the analysed one, so it can differ from the share
  // that switched protection on.
  cv::inRange(b.ycrcb, cv::Scalar(0, 133, 77), cv::Scalar(255, 173, 127), b.skin);
  cv::dilate(b.skin, b.dilated, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
  cv::LUT(bgr, lut_of(lift_table(percent)), b.lifted);
  cv::LUT(bgr, lut_of(lift_table(percent * 0.5)), b.gentle);
  b.gentle.copyTo(b.lifted, b.dilated);
}

// Amount and radius 0.5 at 600 dpi or more, 0.8 at 300, 1.2 at 150, 1.5 below; threshold 2.
void unsharp_mask(const cv::Mat& bgr, double dpi, FinishBuffers& b) {
  const double level = dpi >= 600 ? 0.5 : dpi >= 300 ? 0.8 : dpi >= 150 ? 1.2 : 1.5;
  // The kernel must be odd: level 0.8 gives lround(1.6) = 2 and so 5 pixels, level 1.5 gives 7.
  const int size = static_cast<int>(std::lround(2 * level)) * 2 + 1;
  cv::GaussianBlur(bgr, b.blurred, cv::Size(size, size), level, level);
  // The 8-bit difference stops at 0, so only pixels brighter than their blur are raised: 120 over
  // 110 at level 0.8 becomes 128.
  cv::subtract(bgr, b.blurred, b.detail);
  cv::cvtColor(b.detail, b.grey, cv::COLOR_BGR2GRAY);
  cv::threshold(b.grey, b.below, 2, 255, cv::THRESH_BINARY_INV);
  b.detail.setTo(cv::Scalar::all(0), b.below);
  cv::addWeighted(bgr, 1, b.detail, level, 0, b.sharpened);
}

}  // namespace

FinishPlan plan_finish(const Analysis& a, double compensation_percent) {
  // Brightness 0.40 aims at 0.55, a lift of 0.15; with 15 % compensation the plan says 30 %. The
  // compensation is added after the clamp, so it also applies to photos that need no lift.
  const double target = std::max(0.55, std::min(0.65, a.brightness + 0.12));
  const double lift = std::clamp(target - a.brightness, 0.0, 0.35);
  return {gamma_for(a), (lift + compensation_percent / 100) * 100, a.noise_level > kNoisyAbove,
          a.skin, a.sharpness < kSoftBelow};
}

std::string describe(const FinishPlan& p) {
  // Must match the same test in `finish`, or the text names a table that was not used.
  const bool composed_table = !p.denoise && !p.protect_skin;
  return "gamma " + std::to_string(p.gamma).substr(0, 4) +
         (composed_table ? " with the lift" : "") + ", lift " +
         std::to_string(std::lround(p.brightness_percent)) + " %" +
         (p.protect_skin ? " with skin protection" : "") +
         (p.denoise ? ", denoise" : ", no denoise") +
         (p.sharpen ? ", unsharp mask" : ", no unsharp mask");
}

const cv::Mat& finish(const cv::Mat& bgr, const FinishPlan& plan, double dpi, FinishBuffers& b,
                      FinishTimes& times) {
  const bool composed_table = !plan.denoise && !plan.protect_skin;
  const ToneTable curve = gamma_table(plan.gamma);
  times.gamma = timed([&] {
    cv::LUT(bgr,
            lut_of(composed_table ? composed(curve, lift_table(plan.brightness_percent)) : curve),
            b.toned);
  });
  // Points at the latest result; a skipped step leaves it alone, and its time stays as the caller
  // set it.
  const cv::Mat* work = &b.toned;
  if (plan.denoise) {
    times.denoise = timed([&] {
      cv::bilateralFilter(*work, b.denoised, 9, 2 * kDenoiseStrength, 2 * kDenoiseStrength);
    });
    work = &b.denoised;
  }
  if (!composed_table) {
    times.lift = timed([&] {
      if (plan.protect_skin)
        lift_with_skin_protection(*work, plan.brightness_percent, b);
      else
        cv::LUT(*work, lut_of(lift_table(plan.brightness_percent)), b.lifted);
    });
    work = &b.lifted;
  }
  if (plan.sharpen) {
    times.sharpen = timed([&] { unsharp_mask(*work, dpi, b); });
    work = &b.sharpened;
  }
  return *work;
}

}  // namespace print_floor
