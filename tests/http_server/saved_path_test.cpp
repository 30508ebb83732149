/*
 * Runs a table of ordinary and hostile file names through upload_extension and saved_path. Each
 * name must give its expected extension and a path directly inside the given folder, where only
 * the extension still comes from the sender.
 */
#include "http_server/saved_path.h"

#include <gtest/gtest.h>

#include <string>

#include "core/utf8.h"

namespace velmora::http_server {
namespace {

struct NameCase {
  std::string filename;
  // Expected without its dot. Empty is a real outcome: "ends.with." gives "", so the saved name
  // ends in a bare dot.
  std::string extension;
};

// Test names show the expected extension only: the names themselves hold control characters.
void PrintTo(const NameCase& c, std::ostream* out) {
  *out << "extension " << core::utf8_lossy(c.extension);
}

class SavedPath : public ::testing::TestWithParam<NameCase> {};

// Whatever the phone sends as a name, the file lands directly in the upload folder as
// "{id}.{extension}".
TEST_P(SavedPath, TakesTheLastComponentsExtensionAndStaysInTheUploadFolder) {
  const auto& [filename, extension] = GetParam();
  EXPECT_EQ(upload_extension(filename), extension);
  const std::filesystem::path folder = "/data/upload";
  const std::string id = "0b0e7a3c-1f2d-4e5f-8a9b-0c1d2e3f4a5b";
  const auto path = saved_path(folder, id, filename);
  EXPECT_EQ(path.parent_path(), folder);
  EXPECT_EQ(path.filename().string(), id + "." + extension);
  // Equal to its normal form, the path holds no "." or ".." step.
  EXPECT_EQ(path.lexically_normal(), path);
}

// The last two rows mark the length limit: 36 characters of id, the dot and 218 of extension make
// 255, the usual limit for a file name on Linux; with 219 the extension falls back to jpg. The NUL
// row needs its explicit length, as a plain literal would end at "a.p".
INSTANTIATE_TEST_SUITE_P(
    Names, SavedPath,
    ::testing::Values(NameCase{"IMG_0012.HEIC", "HEIC"}, NameCase{"holiday.photo.png", "png"},
                      NameCase{"scan.TIFF", "TIFF"}, NameCase{"photo", "jpg"},
                      NameCase{"unknown", "jpg"}, NameCase{".hidden", "jpg"}, NameCase{"..", "jpg"},
                      NameCase{"ends.with.", ""}, NameCase{"..png", "png"},
                      NameCase{"../../x.png", "png"}, NameCase{"..\\..\\evil.exe", "exe"},
                      NameCase{"a\\b.jpg", "jpg"}, NameCase{"a.b\\c", "jpg"},
                      NameCase{"pics.d/.profile", "jpg"}, NameCase{"x.png/..", "jpg"},
                      NameCase{"C:\\Users\\me\\p.webp", "webp"}, NameCase{"photo.jpég", "jpég"},
                      NameCase{std::string("a.p\0ng", 6), "jpg"}, NameCase{"a.p\x01ng", "jpg"},
                      NameCase{"a.png\n", "jpg"}, NameCase{"a.\x7f", "jpg"},
                      NameCase{"a.\xff\xfe", "jpg"},
                      NameCase{std::string(5000, 'n') + ".png", "png"},
                      NameCase{"a." + std::string(219, 'e'), "jpg"},
                      NameCase{"a." + std::string(218, 'e'), std::string(218, 'e')}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace velmora::http_server
