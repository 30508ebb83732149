#include "print_page.h"

#include <opencv2/imgcodecs.hpp>
#include <stdexcept>

namespace print_floor {

void compose_page(const cv::Mat& photo, cv::Size sheet, PageBuffers& buffers) {
  buffers.page.create(sheet, CV_8UC3);
  buffers.page.setTo(cv::Scalar::all(255));
  // Whole pixels: where the difference is odd the front end's canvas draws the photo on a half
  // pixel, smoothed.
  const cv::Rect placed((sheet.width - photo.cols) / 2, (sheet.height - photo.rows) / 2, photo.cols,
                        photo.rows);
  const cv::Rect shown = placed & cv::Rect(cv::Point(), sheet);
  if (shown.empty()) return;
  photo(shown - placed.tl()).copyTo(buffers.page(shown));
}

void encode_page(PageBuffers& buffers) {
  if (!cv::imencode(".jpg", buffers.page, buffers.jpeg, {cv::IMWRITE_JPEG_QUALITY, 95}))
    throw std::runtime_error("cannot encode the page");
}

}  // namespace print_floor
