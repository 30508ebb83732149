/*
 * Checks that apply_printer_profile converts page pixels to exactly the bytes a single plain
 * Little CMS transform gives. The fixture provides a temporary folder where the tests write their
 * profiles before converting, and reference() computes the expected bytes; its source profile,
 * pixel format and intent must stay in step with the code under test. Other tests cover
 * transparency, error texts and a profile rewritten between calls. The last one calls
 * transform_pixels directly with one transform for several threads.
 */
#include "color_management/color_management.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "color_management/color_transform.h"
#include "icc_fixtures.h"
#include "test_images.h"

namespace velmora::color_management {
namespace {

namespace fs = std::filesystem;

class ColourConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep folders apart when tests run side by side, since TearDown
    // deletes the whole folder.
    dir_ = fs::temp_directory_path() /
           ("velmora-icc-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path file(const std::string& name, const std::string& content) {
    // The temporary stream closes at the end of this statement, so the content is written out
    // before the path is returned.
    std::ofstream(dir_ / name, std::ios::binary) << content;
    return dir_ / name;
  }

  // What one perceptual transform from sRGB (flags 0, one call) makes of the image.
  static std::vector<std::uint8_t> reference(const PixelImage& image, const fs::path& profile) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE printer = cmsOpenProfileFromFile(profile.c_str(), "r");
    cmsHTRANSFORM transform =
        cmsCreateTransform(srgb, TYPE_RGB_8, printer, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    // TYPE_RGB_8 means three bytes per pixel, so the image is brought to that layout first. The
    // last argument of cmsDoTransform counts pixels, not bytes: 97x211 is 20467 pixels but 61401
    // bytes.
    const auto in = to_rgb8(image);
    std::vector<std::uint8_t> out(in.size());
    cmsDoTransform(transform, in.data(), out.data(), image.width * image.height);
    cmsDeleteTransform(transform);
    cmsCloseProfile(printer);
    cmsCloseProfile(srgb);
    return out;
  }

  fs::path dir_;
};

TEST_F(ColourConversion, ConvertsEveryPixelThroughThePerceptualTransform) {
  const fs::path matrix = dir_ / "display.icc";
  const fs::path clut = dir_ / "printer.icm";
  testing::write_matrix_rgb_profile(matrix);
  testing::write_clut_printer_profile(clut);
  const PixelImage page = testing::pattern_rgb(97, 211);
  for (const auto& profile : {matrix, clut}) {
    const auto converted = apply_printer_profile(page, profile.string());
    ASSERT_TRUE(converted.ok()) << converted.error();
    EXPECT_EQ(converted->width, page.width);
    EXPECT_EQ(converted->height, page.height);
    EXPECT_EQ(layout_name(*converted), "Rgb8");
    EXPECT_EQ(converted->pixels, reference(page, profile)) << profile;
    // Rules out a conversion that does nothing: if the profile left the reference unchanged too,
    // the equality above would hold for untouched pixels.
    EXPECT_NE(converted->pixels, page.pixels) << profile;
  }
}

TEST_F(ColourConversion, DropsTransparencyAndConvertsTheStoredColours) {
  const fs::path profile = dir_ / "printer.icc";
  testing::write_clut_printer_profile(profile);
  const PixelImage rgb = testing::pattern_rgb(16, 8);
  PixelImage rgba{16, 8, 4, Sample::U8, {}};
  // i grows by 3 and so alternates between even and odd, giving alpha 128, 0, 128 and so on. The
  // expected bytes come from the image without alpha, so a pixel blended or blanked by its alpha
  // would show.
  for (std::size_t i = 0; i < rgb.pixels.size(); i += 3) {
    rgba.pixels.insert(rgba.pixels.end(), {rgb.pixels[i], rgb.pixels[i + 1], rgb.pixels[i + 2],
                                           static_cast<std::uint8_t>(i % 2 ? 0 : 128)});
  }
  const auto converted = apply_printer_profile(rgba, profile.string());
  ASSERT_TRUE(converted.ok()) << converted.error();
  EXPECT_EQ(converted->channels, 3);
  EXPECT_EQ(converted->pixels, reference(rgb, profile));
}

TEST_F(ColourConversion, ReportsProfilesThatCannotBeUsed) {
  const fs::path grey = dir_ / "grey.icc";
  testing::write_grey_profile(grey);
  fs::create_directories(dir_ / "folder.icc");
  struct Case {
    std::string label;
    fs::path path;
    std::string error;
  };
  // The first four fail while the profile is being loaded. The grey one loads, but its single
  // channel does not fit the RGB output asked of the transform, so it fails a step later.
  const std::vector<Case> cases = {
      {"empty file", file("empty.icc", ""),
       "Failed to load printer ICC profile from " + (dir_ / "empty.icc").string() +
           ": the file is empty or not an ICC profile"},
      {"text file", file("notes.icc", "this is not a colour profile\n"),
       "Failed to load printer ICC profile from " + (dir_ / "notes.icc").string() +
           ": the file is empty or not an ICC profile"},
      {"folder", dir_ / "folder.icc",
       "Failed to load printer ICC profile from " + (dir_ / "folder.icc").string() +
           ": Is a directory (error code 21)"},
      {"missing file", dir_ / "nowhere.icc",
       "Failed to load printer ICC profile from " + (dir_ / "nowhere.icc").string() +
           ": No such file or directory (error code 2)"},
      {"grey profile", grey, "Failed to create color transform: " + grey.string() + ": "},
  };
  const PixelImage page = testing::pattern_rgb(4, 4);
  for (const auto& c : cases) {
    const auto converted = apply_printer_profile(page, c.path.string());
    ASSERT_FALSE(converted.ok()) << c.label;
    // Searching backwards from position 0 can match only at the start, so the expected text is a
    // prefix. That leaves open the cause after the last colon in the grey case.
    EXPECT_EQ(converted.error().rfind(c.error, 0), 0u) << c.label << " gave: " << converted.error();
    EXPECT_GT(converted.error().size(), c.error.size() - 1) << c.label;
  }
}

TEST_F(ColourConversion, ReadsTheProfileAnewOnEveryCall) {
  const fs::path profile = dir_ / "printer.icc";
  const PixelImage page = testing::pattern_rgb(8, 8);
  testing::write_matrix_rgb_profile(profile);
  const auto first = apply_printer_profile(page, profile.string());
  // The path stays the same and only the content changes, so a profile remembered by path would
  // give the first result again.
  testing::write_clut_printer_profile(profile);
  const auto second = apply_printer_profile(page, profile.string());
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE(first->pixels, second->pixels);
  EXPECT_EQ(second->pixels, reference(page, profile));
}

TEST_F(ColourConversion, RowBandsOnSeveralThreadsGiveTheSameBytesAsOneCall) {
  const fs::path profile = dir_ / "printer.icc";
  testing::write_clut_printer_profile(profile);
  const PixelImage page = testing::pattern_rgb(301, 517);
  const std::vector<std::uint8_t> single = reference(page, profile);

  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE printer = cmsOpenProfileFromFile(profile.c_str(), "r");
  // The flag turns off the transform's one-pixel cache, which Little CMS requires for a transform
  // shared between threads. The bytes must still equal those of the reference, made with the cache
  // on.
  cmsHTRANSFORM shared = cmsCreateTransform(srgb, TYPE_RGB_8, printer, TYPE_RGB_8,
                                            INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
  // 517 rows divide evenly by none of 2, 3 and 8, and 600 threads outnumber the rows.
  for (unsigned threads : {1u, 2u, 3u, 8u, 600u}) {
    // A fresh zeroed buffer for each round, so rows left unwritten cannot pass on the bytes of the
    // round before.
    std::vector<std::uint8_t> out(single.size());
    transform_pixels(shared, page.pixels, out, page.width, page.height, threads);
    EXPECT_EQ(out, single) << threads << " threads";
  }
  cmsDeleteTransform(shared);
  cmsCloseProfile(printer);
  cmsCloseProfile(srgb);
}

}  // namespace
}  // namespace velmora::color_management
