#include <gtest/gtest.h>

#include <functional>

#include "photo_db/image_codec.h"
#include "photo_db/support.h"
#include "printing/page_image.h"

namespace velmora::photo_db::test {
namespace {

Bytes cut_in_half(Bytes bytes) {
  bytes.resize(bytes.size() / 2);
  return bytes;
}

std::string thumbnail_failure(const Bytes& photo) {
  auto thumbnail = make_thumbnail(photo);
  return thumbnail ? "no failure" : thumbnail.error();
}

std::string print_failure(const Bytes& page) {
  auto decoded = printing::decode_page(page);
  return decoded ? "no failure" : decoded.error();
}

// The codec keeps one error buffer for the whole process: the import and the print alike must
// report each failure with its own cause, never with the texts of failures before it.
TEST(CodecErrors, EachFailureNamesOnlyItsOwnCause) {
  struct Step {
    std::string label;
    std::function<std::string()> fail;
  };
  const Bytes jpeg = cut_in_half(solid_image(".jpg", 300, 200, {10, 20, 30}));
  const Bytes png = cut_in_half(solid_image(".png", 300, 200, {10, 20, 30}));
  const Bytes webp = cut_in_half(solid_image(".webp", 300, 200, {10, 20, 30}));
  const Bytes tiff = cut_in_half(solid_image(".tif", 300, 200, {10, 20, 30}));
  const std::vector<Step> steps = {
      {"import of a cut JPEG", [&] { return thumbnail_failure(jpeg); }},
      {"print of a cut WebP", [&] { return print_failure(webp); }},
      {"import of a cut PNG", [&] { return thumbnail_failure(png); }},
      {"print of a cut TIFF", [&] { return print_failure(tiff); }},
  };
  std::vector<std::string> earlier;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.label);
    const std::string text = step.fail();
    EXPECT_NE(text, "no failure");
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    for (const auto& before : earlier) EXPECT_EQ(text.find(before), std::string::npos) << text;
    earlier.push_back(text);
  }
}

}  // namespace
}  // namespace velmora::photo_db::test
