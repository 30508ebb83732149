/*
 * Measures a BGR photo and sorts it into a type that the finishing plan reads. Brightness,
 * contrast, saturation, hue and sky come from one HSV conversion; sharpness, noise, text and the
 * histogram figures share one grey conversion; skin is found in YCrCb. The type is decided last,
 * since it rests on the other measures. Intermediate images stay in the caller's buffers, and some
 * are overwritten within a single analysis.
 */
#include "print_measures.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace print_floor {
namespace {

using Histogram = std::array<double, 256>;

// The first three run from 0 to 1; `mean_hue` stays in OpenCV's 8-bit hue units, 0 to 179.
struct Tone {
  double brightness, contrast, saturation, mean_hue;
};

Tone tone_of_hsv(const cv::Mat& hsv) {
  cv::Scalar mean, deviation;
  cv::meanStdDev(hsv, mean, deviation);
  return {mean[2] / 255, std::min(1.0, deviation[2] / 128), mean[1] / 255, mean[0]};
}

// The share of sky-blue pixels in the top half.
double sky_share(const cv::Mat& hsv, cv::Mat& mask) {
  const int top_rows = hsv.rows / 2;
  if (top_rows == 0) return 0;
  // OpenCV halves hue degrees, so 100 to 130 means 200 to 260 degrees; the lower bounds of 50 keep
  // out greyish and dark pixels.
  cv::inRange(hsv.rowRange(0, top_rows), cv::Scalar(100, 50, 50), cv::Scalar(130, 255, 255), mask);
  return static_cast<double>(cv::countNonZero(mask)) / (static_cast<double>(top_rows) * hsv.cols);
}

double skin_share(const cv::Mat& bgr, MeasureBuffers& b) {
  cv::cvtColor(bgr, b.ycrcb, cv::COLOR_BGR2YCrCb);
  // The same bounds as the skin mask in the finishing step; change both together.
  cv::inRange(b.ycrcb, cv::Scalar(0, 133, 77), cv::Scalar(255, 173, 127), b.skin_mask);
  return static_cast<double>(cv::countNonZero(b.skin_mask)) / bgr.total();
}

// |image(p) − image(p − 1)| along one direction, into `steps`.
void neighbour_steps(const cv::Mat& image, bool vertical, cv::Mat& steps) {
  // Two views of one image, shifted by a pixel: 5 columns give 4 differences. The caller makes
  // sure there is at least one pair.
  const int dx = vertical ? 0 : 1;
  const int dy = vertical ? 1 : 0;
  const cv::Rect ahead(dx, dy, image.cols - dx, image.rows - dy);
  const cv::Rect behind(0, 0, image.cols - dx, image.rows - dy);
  cv::absdiff(image(ahead), image(behind), steps);
}

// The share of the variation between neighbours that a 9-pixel blur leaves in place; negative
// when the direction has no pairs.
double blur_share(const cv::Mat& grey, bool vertical, MeasureBuffers& b) {
  if ((vertical ? grey.rows : grey.cols) < 2) return -1;
  cv::blur(grey, b.blurred, vertical ? cv::Size(1, 9) : cv::Size(9, 1));
  neighbour_steps(grey, vertical, b.steps);
  neighbour_steps(b.blurred, vertical, b.blurred_steps);
  const double total = cv::mean(b.steps)[0];
  // A flat picture has no variation to lose; a share of 1 makes it count as unsharp and avoids
  // dividing by zero.
  if (total == 0) return 1;
  // The subtraction stops at 0, so places where the blur made a step larger count as no loss. A
  // mean step of 10 with a mean loss of 7 gives a share of 0.3.
  cv::subtract(b.steps, b.blurred_steps, b.blurred_steps);
  return (total - cv::mean(b.blurred_steps)[0]) / total;
}

double sharpness_of_grey(const cv::Mat& grey, MeasureBuffers& b) {
  // The blurrier direction decides. A direction without pairs answers -1 and so loses to the other
  // one; if both lack pairs, the sharpness is 0.
  const double share = std::max(blur_share(grey, true, b), blur_share(grey, false, b));
  if (share < 0) return 0;
  return std::clamp(1 - share, 0.0, 1.0);
}

Histogram histogram_of(const cv::Mat& grey) {
  cv::Mat counts;
  const int channel = 0;
  const int bins = 256;
  // The upper end is exclusive, so 256 is needed for level 255 to be counted.
  const float range[] = {0, 256};
  const float* ranges[] = {range};
  cv::calcHist(&grey, 1, &channel, cv::Mat(), counts, 1, &bins, ranges);
  Histogram histogram{};
  for (int i = 0; i < 256; ++i) histogram[i] = counts.at<float>(i);
  return histogram;
}

// The first level at which the running count reaches half: with 4 pixels at 0 and 6 at 3, half is
// 5 and the answer is 3.
int median_level(const Histogram& histogram) {
  const double half = std::accumulate(histogram.begin(), histogram.end(), 0.0) / 2;
  double seen = 0;
  for (int level = 0; level < 256; ++level) {
    seen += histogram[level];
    if (seen >= half) return level;
  }
  return 255;
}

// The noise's standard deviation from the median response of a curvature kernel (6σ on white
// noise), as a level of 0..1 where 50 grey levels count as 1.
double noise_level_of_grey(const cv::Mat& grey, MeasureBuffers& b) {
  // The weights add up to 0, so flat areas and even ramps give no response; their squares add up
  // to 36, whose root is the 6 divided out below.
  const cv::Mat kernel = (cv::Mat_<float>(3, 3) << 1, -2, 1, -2, 4, -2, 1, -2, 1);
  // Responses can be negative and reach 2040 in size, so they need 16 signed bits before the
  // absolute value is clipped to 255.
  cv::filter2D(grey, b.response, CV_16S, kernel);
  cv::convertScaleAbs(b.response, b.magnitude);
  // 0.6745 is the median size of normal noise with deviation 1. A median of 41 gives a sigma of
  // about 10.1 and a level just over 0.2, enough for the plan to denoise.
  const double sigma = median_level(histogram_of(b.magnitude)) / 0.6745 / 6;
  return std::min(1.0, sigma / 50);
}

bool text_of_grey(const cv::Mat& grey, MeasureBuffers& b) {
  cv::Canny(grey, b.edges, 50, 150);
  const double pixels = static_cast<double>(grey.total());
  if (cv::countNonZero(b.edges) / pixels <= 0.15) return false;
  // Opening with a 20x1 bar keeps only horizontal runs of at least 20 edge pixels, such as ruled
  // or underlined text.
  const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(20, 1));
  cv::morphologyEx(b.edges, b.lines, cv::MORPH_OPEN, element);
  return cv::countNonZero(b.lines) / pixels > 0.02;
}

double histogram_skewness(const Histogram& h) {
  const double total = std::accumulate(h.begin(), h.end(), 0.0);
  if (total == 0) return 0;
  double mean = 0;
  for (int i = 0; i < 256; ++i) mean += i * h[i];
  mean /= total;
  double second = 0, third = 0;
  for (int i = 0; i < 256; ++i) {
    const double d = i - mean;
    second += d * d * h[i];
    third += d * d * d * h[i];
  }
  const double sigma = std::sqrt(second / total);
  if (sigma == 0) return 0;
  // A skewness of 3 or more counts as 1. The sign is positive when the tail reaches towards the
  // bright levels.
  return std::clamp(third / total / std::pow(sigma, 3) / 3, -1.0, 1.0);
}

double dynamic_range(const Histogram& h) {
  const double total = std::accumulate(h.begin(), h.end(), 0.0);
  if (total == 0) return 0;
  // Leaves out up to a thousandth of the pixels at each end: of 10000, the 11th from the dark end
  // sets `low`, so a few stray pixels do not widen the range.
  const double limit = 0.001 * total;
  int low = 255, high = 0;
  double sum = 0;
  for (int level = 0; level < 256; ++level)
    if ((sum += h[level]) > limit) {
      low = level;
      break;
    }
  sum = 0;
  for (int level = 255; level >= 0; --level)
    if ((sum += h[level]) > limit) {
      high = level;
      break;
    }
  return (high - low) / 255.0;
}

// Both ends of the range count, and the histogram must not be empty. With 4 % of the pixels inside
// the answer is 0.6; from 10 % on it is 0.
double detail_share(const Histogram& h, int from, int to) {
  const double total = std::accumulate(h.begin(), h.end(), 0.0);
  const double inside = std::accumulate(h.begin() + from, h.begin() + to + 1, 0.0);
  return std::clamp(1 - 10 * inside / total, 0.0, 1.0);
}

// The top row of the nine cells of a thumbnail of at most 100 pixels: every cell has the same
// count, so the stable sort by count keeps the visiting order.
std::array<cv::Vec3d, 3> dominant_colours(const cv::Mat& bgr, cv::Mat& thumbnail) {
  // The cap at 1 keeps small photos at their own size; 4000x3000 becomes 100x75, with cells of
  // 33x25.
  const double scale = std::min(1.0, 100.0 / std::max(bgr.rows, bgr.cols));
  cv::resize(bgr, thumbnail,
             cv::Size(static_cast<int>(std::lround(bgr.cols * scale)),
                      static_cast<int>(std::lround(bgr.rows * scale))),
             0, 0, cv::INTER_LINEAR);
  std::array<cv::Vec3d, 3> colours{};
  const int width = thumbnail.cols / 3;
  const int height = thumbnail.rows / 3;
  if (width == 0 || height == 0) return colours;
  for (int cx = 0; cx < 3; ++cx) {
    const cv::Scalar mean = cv::mean(thumbnail(cv::Rect(cx * width, 0, width, height)));
    // The mean comes in B, G, R order and is stored as R, G, B.
    colours[cx] = {std::round(mean[2]), std::round(mean[1]), std::round(mean[0])};
  }
  return colours;
}

// The order decides between overlapping cases: skin beats text and sky, and a dark photo with
// strong contrast is "night" even when its skew would also make it "low_key".
std::string type_of(const Analysis& m) {
  if (m.skin) return "portrait";
  if (m.text) return "document";
  if (m.sky) return "landscape";
  if (m.brightness < 0.25 && m.contrast > 0.3) return "night";
  if (m.brightness > 0.75 && m.histogram_skew < -0.3) return "high_key";
  if (m.brightness < 0.35 && m.histogram_skew > 0.3) return "low_key";
  if (m.contrast > 0.35) return "product";
  return "unknown";
}

void grey_measures(const cv::Mat& bgr, MeasureBuffers& b, Analysis& a) {
  cv::cvtColor(bgr, b.grey, cv::COLOR_BGR2GRAY);
  a.sharpness = sharpness_of_grey(b.grey, b);
  a.noise_level = noise_level_of_grey(b.grey, b);
  const Histogram histogram = histogram_of(b.grey);
  a.text = text_of_grey(b.grey, b);
  a.dynamic_range = dynamic_range(histogram);
  a.histogram_skew = histogram_skewness(histogram);
  a.shadow_detail = detail_share(histogram, 0, 24);
  a.highlight_detail = detail_share(histogram, 230, 255);
}

}  // namespace

Analysis measure_for_print(const cv::Mat& bgr, MeasureBuffers& b) {
  Analysis a;
  cv::cvtColor(bgr, b.hsv, cv::COLOR_BGR2HSV);
  const Tone tone = tone_of_hsv(b.hsv);
  a.brightness = tone.brightness;
  a.contrast = tone.contrast;
  a.saturation = tone.saturation;
  // A mean hue of 0, as a photo without colour has, is read as the neutral 90 and gives 5500. Hue
  // 30 gives 8500 and hue 120 gives 4000.
  a.colour_temperature = 5500 + (90 - (tone.mean_hue == 0 ? 90 : tone.mean_hue)) * 50;
  a.sky = sky_share(b.hsv, b.sky_mask) > 0.2;
  grey_measures(bgr, b, a);
  a.skin = skin_share(bgr, b) > 0.05;
  a.dominant_colours = dominant_colours(bgr, b.thumbnail);
  // Must follow every measure it reads: skin, text, sky, brightness, contrast and skew.
  a.type = type_of(a);
  return a;
}

}  // namespace print_floor
