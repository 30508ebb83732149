// The photo from its file to its printed size: the file read and decoded (a JPEG shrunk while
// it decodes, by the largest of 1/2, 1/4 and 1/8 that keeps it at least its printed size), and
// the fill rule: scaled to cover the target, keeping its shape, the rest cut off equally at both
// ends.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace print_floor {

// How a picture fills its target, as the front end plans it: the whole pixels of the picture
// the target shows, the size they are resized to, and the target's part of that.
struct FitPlan {
  cv::Rect region;
  cv::Size resized;
  cv::Rect cut;
  bool enlarges() const { return cut.area() > region.area(); }
};

FitPlan fit_plan_of(cv::Size picture, cv::Size target);

struct PhotoBuffers {
  std::vector<std::uint8_t> file;
  cv::Mat decoded, resized;
};

// The photo's file decoded as 3-channel BGR, shrunk on load where the target allows; answers
// the shrink factor.
int decode_for_target(const std::string& path, cv::Size target, PhotoBuffers& buffers);

// The plan's region of a picture (taken already) resized to the plan's size and cut to the
// target, into `buffers.resized` (area averaging when shrinking, bicubic when enlarging);
// answers a view of the cut.
cv::Mat resized_and_cut(const cv::Mat& region, const FitPlan& plan, PhotoBuffers& buffers);

}  // namespace print_floor
