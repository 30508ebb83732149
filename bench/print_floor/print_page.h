// The printed page: a white sheet of the paper's size with the finished photo in its middle,
// encoded as a JPEG of quality 95.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

namespace print_floor {

struct PageBuffers {
  cv::Mat page;
  std::vector<std::uint8_t> jpeg;
};

// The photo centred on the sheet (a photo larger than the sheet is cut off at its edges).
void compose_page(const cv::Mat& photo, cv::Size sheet, PageBuffers& buffers);

void encode_page(PageBuffers& buffers);

}  // namespace print_floor
