// The print analysis of a photo, measure for measure as the front end takes it before it
// enhances a print: tone from the HSV form, sharpness, noise, histogram and text from the grey
// form, skin, sky, the dominant colours of a thumbnail, and the kind of picture.
#pragma once

#include <array>
#include <opencv2/core.hpp>
#include <string>

namespace print_floor {

struct Analysis {
  double brightness = 0, contrast = 0, saturation = 0, sharpness = 0, noise_level = 0;
  double dynamic_range = 0, histogram_skew = 0, shadow_detail = 0, highlight_detail = 0;
  double colour_temperature = 0;
  std::array<cv::Vec3d, 3> dominant_colours{};
  bool skin = false, sky = false, text = false;
  std::string type;
};

// The images the measures work in; kept between prints when memory is reused.
struct MeasureBuffers {
  cv::Mat hsv, sky_mask, ycrcb, skin_mask, grey, blurred, steps, blurred_steps, response, magnitude,
      edges, lines, thumbnail;
};

// The analysis of a 3-channel BGR photo.
Analysis measure_for_print(const cv::Mat& bgr, MeasureBuffers& buffers);

}  // namespace print_floor
