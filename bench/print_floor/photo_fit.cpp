/*
 * Reads a photo's file, picks a reduced decode from the size in the JPEG header, then works out
 * axis by axis which picture pixels fill the target. Decoding comes first, because the plan is
 * made from the decoded size and not the size in the file. The resize then follows the plan, with
 * the caller having taken the plan's region already. File bytes, decoded picture and resized
 * picture sit in the caller's buffers, which the next print overwrites.
 */
#include "photo_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <stdexcept>

namespace print_floor {
namespace {

// One axis of the plan: `from` and `length` count picture pixels, `cut_from` and `resized` count
// pixels after the resize.
struct Span {
  int from, length, cut_from, resized;
};

int round_half_up(double value) { return static_cast<int>(std::floor(value + 0.5)); }

int half_down(int value) { return static_cast<int>(std::floor(value / 2.0)); }

// At least `low`, then at most `high`: `high` wins when they cross, as the front end clamps.
int clamp_to(int value, int low, int high) { return std::min(high, std::max(low, value)); }

// The cut [start, start + length) of the picture scaled to cover the target, as whole picture
// pixels widened outwards, and where it lies within them once they are resized.
Span span_of(int start, int length, double scale, int limit) {
  // Width 1000 at scale 0.375 with a cut of 300 from 37: 98.67 goes down to 98 and 898.67 up to
  // 899, so 801 pixels are resized to 300 and cut from 0.
  const int from = clamp_to(static_cast<int>(std::floor(start / scale)), 0, limit - 1);
  const int to = clamp_to(static_cast<int>(std::ceil((start + length) / scale)), from + 1, limit);
  const int cut_from = std::max(0, round_half_up(start - from * scale));
  // Rounding could leave the resized side shorter than the cut needs; the maximum keeps the cut
  // inside the image.
  const int resized = std::max(round_half_up((to - from) * scale), cut_from + length);
  return {from, to - from, cut_from, resized};
}

// The size of a JPEG's frame, from its start-of-frame marker.
std::optional<cv::Size> jpeg_size(const std::vector<std::uint8_t>& b) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
  std::size_t at = 2;
  while (at + 9 < b.size() && b[at] == 0xFF) {
    const int marker = b[at + 1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    // C4, C8 and CC lie in the same range but do not start a frame, so they are skipped like other
    // segments.
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) return cv::Size(b[at + 7] << 8 | b[at + 8], b[at + 5] << 8 | b[at + 6]);
    // A segment's length counts its own two bytes but not the marker's two.
    at += 2 + (b[at + 2] << 8 | b[at + 3]);
  }
  return std::nullopt;
}

void read_file(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  in.seekg(0, std::ios::end);
  bytes.resize(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

double cover_scale(cv::Size picture, cv::Size target) {
  return std::max(static_cast<double>(target.width) / picture.width,
                  static_cast<double>(target.height) / picture.height);
}

// For a 4000x3000 JPEG and a 900x600 target the scale is 0.225: 8 gives 1.8 and is refused, 4
// gives 0.9 and is taken. A file without a readable JPEG size is decoded in full.
int shrink_factor(const std::vector<std::uint8_t>& file, cv::Size target) {
  const std::optional<cv::Size> size = jpeg_size(file);
  if (!size) return 1;
  const double scale = cover_scale(*size, target);
  for (int factor : {8, 4, 2})
    if (factor * scale <= 1) return factor;
  return 1;
}

int decode_flags(int factor) {
  switch (factor) {
    case 8:
      return cv::IMREAD_REDUCED_COLOR_8;
    case 4:
      return cv::IMREAD_REDUCED_COLOR_4;
    case 2:
      return cv::IMREAD_REDUCED_COLOR_2;
    default:
      return cv::IMREAD_COLOR;
  }
}

}  // namespace

FitPlan fit_plan_of(cv::Size picture, cv::Size target) {
  const double scale = cover_scale(picture, target);
  const int covered_w = round_half_up(picture.width * scale);
  const int covered_h = round_half_up(picture.height * scale);
  // An odd excess leaves its extra pixel at the far end: 75 is cut as 37 and 38.
  const int left = clamp_to(half_down(covered_w - target.width), 0, covered_w - target.width);
  const int top = clamp_to(half_down(covered_h - target.height), 0, covered_h - target.height);
  const int width = std::min(target.width, covered_w - left);
  const int height = std::min(target.height, covered_h - top);
  const Span x = span_of(left, width, scale, picture.width);
  const Span y = span_of(top, height, scale, picture.height);
  return {cv::Rect(x.from, y.from, x.length, y.length), cv::Size(x.resized, y.resized),
          cv::Rect(x.cut_from, y.cut_from, width, height)};
}

int decode_for_target(const std::string& path, cv::Size target, PhotoBuffers& buffers) {
  read_file(path, buffers.file);
  const int factor = shrink_factor(buffers.file, target);
  cv::imdecode(buffers.file, decode_flags(factor), &buffers.decoded);
  if (buffers.decoded.empty()) throw std::runtime_error("cannot decode " + path);
  return factor;
}

cv::Mat resized_and_cut(const cv::Mat& region, const FitPlan& plan, PhotoBuffers& buffers) {
  // With no resize needed the answer is a view into the region's own pixels, and `buffers.resized`
  // is left untouched.
  if (plan.resized == region.size()) return region(plan.cut);
  const bool shrinks = plan.resized.area() < region.size().area();
  cv::resize(region, buffers.resized, plan.resized, 0, 0,
             shrinks ? cv::INTER_AREA : cv::INTER_CUBIC);
  return buffers.resized(plan.cut);
}

}  // namespace print_floor
