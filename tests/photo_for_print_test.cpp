#include <gtest/gtest.h>

#include <fstream>
#include <vips/vips8>

#include "app/command_table.h"
#include "core/file_read.h"
#include "image_codec/print_reduction.h"
#include "image_codec/vips_session.h"
#include "shell/delivery.h"
#include "shell/kept_bytes.h"
#include "support/fake_app.h"
#include "support/hostile_paths.h"

namespace velmora::lib {
namespace {

using nlohmann::json;
using testing::FakeApp;
using vips::VImage;
namespace fs = std::filesystem;

testing::Answer call(FakeApp& app, json args) {
  return testing::call_and_wait(invoke_handler, app, "read_photo_for_print", std::move(args));
}

json needing(const fs::path& path, std::int64_t width, std::int64_t height) {
  return {{"filePath", path.string()}, {"minWidth", width}, {"minHeight", height}};
}

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(VipsBlob* blob) {
  const auto* begin = static_cast<const std::uint8_t*>(VIPS_AREA(blob)->data);
  Bytes bytes(begin, begin + VIPS_AREA(blob)->length);
  vips_area_unref(VIPS_AREA(blob));
  return bytes;
}

// Four quadrants of their own colour, so that a turn or a mirror shows: red top left, green top
// right, blue bottom left, white bottom right.
const std::vector<std::vector<double>> kQuadrants = {
    {220, 30, 30}, {30, 200, 40}, {30, 40, 210}, {250, 250, 250}};

VImage quadrants(int width, int height) {
  image_codec::begin_operation();
  const VImage x = VImage::xyz(width, height)[0] >= width / 2;
  const VImage y = VImage::xyz(width, height)[1] >= height / 2;
  const auto colour = [&](int i) {
    return VImage::black(width, height).new_from_image(kQuadrants[static_cast<std::size_t>(i)]);
  };
  const VImage top = x.ifthenelse(colour(1), colour(0));
  const VImage bottom = x.ifthenelse(colour(3), colour(2));
  return y.ifthenelse(bottom, top)
      .cast(VIPS_FORMAT_UCHAR)
      .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

Bytes jpeg_of(VImage image, int orientation = 1) {
  image = image.copy();
  if (orientation != 1) image.set(VIPS_META_ORIENTATION, orientation);
  return bytes_of(image.jpegsave_buffer(VImage::option()->set("Q", 95)));
}

fs::path write(const FakeApp& app, const std::string& name, const Bytes& bytes) {
  const auto path = app.root() / name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  return path;
}

// The pixels the answer names, taken from where the page fetches them: exactly its width ×
// height RGB pixels.
VImage answered_image(const testing::Answer& answer) {
  const int width = answer.value.at("width").get<int>();
  const int height = answer.value.at("height").get<int>();
  EXPECT_EQ(answer.value.at("channels"), 3);
  auto held = shell::kept_bytes().take(answer.value.at("pixels").get<std::string>());
  EXPECT_TRUE(held.has_value()) << "the answer's pixels are not kept";
  if (!held) return VImage::black(1, 1);
  EXPECT_EQ(held->bytes.size(), std::size_t(width) * std::size_t(height) * 3);
  EXPECT_FALSE(shell::kept_bytes().take(answer.value.at("pixels").get<std::string>()))
      << "the pixels can be taken twice";
  return VImage::new_from_memory(const_cast<std::uint8_t*>(held->bytes.data()), held->bytes.size(),
                                 width, height, 3, VIPS_FORMAT_UCHAR)
      .copy_memory();
}

// A file's type and bytes.
using TypedFile = std::pair<std::string, Bytes>;

// The file the answer names, taken from where the page fetches it, and its type.
TypedFile answered_file(const testing::Answer& answer) {
  EXPECT_EQ(answer.value.size(), 2u) << answer.value.dump();
  const auto name = answer.value.at("file").get<std::string>();
  auto held = shell::kept_bytes().take(name);
  EXPECT_TRUE(held.has_value()) << "the answer's file is not kept";
  if (!held) return {};
  EXPECT_FALSE(shell::kept_bytes().take(name)) << "the file can be taken twice";
  return {answer.value.at("type").get<std::string>(),
          Bytes(held->bytes.begin(), held->bytes.end())};
}

// The colour near each corner of the image: top left, top right, bottom left, bottom right.
std::vector<std::vector<double>> corners(const VImage& image) {
  const int right = image.width() - 3;
  const int bottom = image.height() - 3;
  return {image.getpoint(2, 2), image.getpoint(right, 2), image.getpoint(2, bottom),
          image.getpoint(right, bottom)};
}

void expect_colours_near(const std::vector<std::vector<double>>& actual,
                         const std::vector<std::vector<double>>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    ASSERT_EQ(actual[i].size(), expected[i].size()) << "corner " << i;
    for (std::size_t c = 0; c < actual[i].size(); ++c) {
      EXPECT_NEAR(actual[i][c], expected[i][c], 12) << "corner " << i << " channel " << c;
    }
  }
}

// The photo comes back at the least size of its own shape that holds the needed size: shrunk by
// the JPEG decoder by 8, 4 or 2 where that keeps enough, the rest resampled; whole where it is
// needed whole on either axis. Whole pixels beyond what the needed size's longer side bounds on
// both axes are left to the page: the file is answered as it stands.
TEST(ReadPhotoForPrint, ShrinksToTheLeastSizeThatHoldsTheNeededSize) {
  FakeApp app;
  const auto photo = write(app, "photo.jpg", jpeg_of(quadrants(1601, 1201)));
  struct Case {
    int width, height;
    int expected_width, expected_height;  // 0: the file as it stands
  };
  const std::vector<Case> cases = {
      {200, 150, 200, 150},     {201, 150, 201, 151},   {200, 151, 202, 151},
      {400, 20, 400, 300},      {801, 600, 801, 601},   {1000, 10, 1000, 750},
      {1600, 1200, 1600, 1200}, {1601, 10, 1601, 1201}, {1601, 1201, 1601, 1201},
      {5000, 5000, 1601, 1201}, {10, 1201, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const auto answer = call(app, needing(photo, c.width, c.height));
    ASSERT_TRUE(answer.resolved) << answer.rejection;
    if (c.expected_width == 0) {
      EXPECT_EQ(answered_file(answer), TypedFile("image/jpeg", *core::read_regular_file(photo)));
      continue;
    }
    const VImage image = answered_image(answer);
    EXPECT_EQ(image.width(), c.expected_width);
    EXPECT_EQ(image.height(), c.expected_height);
    expect_colours_near(corners(image), kQuadrants);
  }
}

// Every orientation tag gives the upright photo, as the web view shows it; the needed size is
// the upright one.
TEST(ReadPhotoForPrint, AnswersThePhotoUprightForEveryOrientation) {
  FakeApp app;
  const VImage stored = quadrants(640, 480);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE("orientation " + std::to_string(orientation));
    const Bytes jpeg = jpeg_of(stored, orientation);
    const VImage full = VImage::new_from_buffer(jpeg.data(), jpeg.size(), "");
    ASSERT_EQ(full.get_int(VIPS_META_ORIENTATION), orientation) << "the fixture lost its tag";
    const VImage upright = full.autorot();
    const auto photo = write(app, "turned.jpg", jpeg);
    const bool turned = orientation >= 5;
    const auto answer = call(app, needing(photo, turned ? 60 : 80, turned ? 80 : 60));
    ASSERT_TRUE(answer.resolved) << answer.rejection;
    ASSERT_FALSE(answer.value.is_null());
    const VImage image = answered_image(answer);
    EXPECT_EQ(image.width(), turned ? 60 : 80);
    EXPECT_EQ(image.height(), turned ? 80 : 60);
    expect_colours_near(corners(image), corners(upright));
  }
}

// An Adobe RGB profile, as a photo from a camera set to it embeds.
constexpr const char* kAdobeRgbProfile = "/usr/share/color/icc/ghostscript/a98.icc";

Bytes with_profile(VImage image, const char* profile) {
  std::ifstream file(profile, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), {});
  EXPECT_FALSE(bytes.empty()) << profile;
  image = image.copy();
  vips_image_set_blob_copy(image.get_image(), VIPS_META_ICC_NAME, bytes.data(), bytes.size());
  return jpeg_of(image);
}

// What the web view decodes otherwise than libvips is left to the page: the file is answered as
// it stands, with the type its leading bytes tell. A grey JPEG is answered as RGB grey, and one
// with an RGB profile in sRGB, as the web view shows them.
TEST(ReadPhotoForPrint, FormatsTheWebViewDecodesItsOwnWayAreAnsweredAsTheirFiles) {
  FakeApp app;
  const VImage photo = quadrants(800, 600);
  const VImage grey = photo.colourspace(VIPS_INTERPRETATION_B_W);
  const std::vector<std::tuple<std::string, Bytes, std::string>> own_road = {
      {"photo.png", bytes_of(photo.pngsave_buffer()), "image/png"},
      {"photo.tif", bytes_of(photo.tiffsave_buffer()), "image/tiff"},
      {"photo.png.tif", bytes_of(photo.pngsave_buffer()), "image/png"},
      {"sixteen.png",
       bytes_of((photo.cast(VIPS_FORMAT_USHORT) * 256)
                    .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16))
                    .pngsave_buffer()),
       "image/png"},
      {"alpha.png", bytes_of(photo.bandjoin_const({128}).pngsave_buffer()), "image/png"},
      {"photo.webp", bytes_of(photo.webpsave_buffer()), "image/webp"},
      {"photo.gif", bytes_of(photo.gifsave_buffer()), "image/gif"},
      {"cmyk.jpg", bytes_of(photo.icc_transform("cmyk").jpegsave_buffer()), "image/jpeg"},
      {"grey-profiled.jpg", with_profile(grey, "/usr/share/color/icc/ghostscript/sgray.icc"),
       "image/jpeg"},
  };
  for (const auto& [name, bytes, type] : own_road) {
    SCOPED_TRACE(name);
    const auto answer = call(app, needing(write(app, name, bytes), 100, 75));
    ASSERT_TRUE(answer.resolved) << answer.rejection;
    EXPECT_EQ(answered_file(answer), TypedFile(type, bytes));
  }
  const Bytes adobe = with_profile(photo, kAdobeRgbProfile);
  const VImage adobe_in_srgb =
      VImage::new_from_buffer(adobe.data(), adobe.size(), "").icc_transform("srgb");
  const std::vector<std::tuple<std::string, Bytes, std::vector<std::vector<double>>>> reduced = {
      {"grey.jpg", jpeg_of(grey), corners(VImage::bandjoin({grey, grey, grey}))},
      {"adobe.jpg", adobe, corners(adobe_in_srgb)},
  };
  for (const auto& [name, bytes, expected] : reduced) {
    SCOPED_TRACE(name);
    const auto answer = call(app, needing(write(app, name, bytes), 100, 75));
    ASSERT_TRUE(answer.resolved) << answer.rejection;
    const VImage image = answered_image(answer);
    EXPECT_EQ(image.width(), 100);
    EXPECT_EQ(image.height(), 75);
    expect_colours_near(corners(image), expected);
  }
}

// The size comes from the page: it is read as whole numbers and refused outside what a page can
// hold, before the file is touched.
TEST(ReadPhotoForPrint, RefusesNeededSizesNoPageHasBeforeReading) {
  FakeApp app;
  const auto photo = write(app, "photo.jpg", jpeg_of(quadrants(64, 48)));
  const std::string prefix = "Failed to read photo " + photo.string() + ": ";
  const std::vector<std::tuple<std::int64_t, std::int64_t, std::string>> refused = {
      {0, 10, "the needed size must be at least 1x1 pixels"},
      {10, -1, "the needed size must be at least 1x1 pixels"},
      {13378, 13378,
       "the needed size of 13378x13378 pixels is more than a page holds (178956970 pixels)"},
      {178956971, 1,
       "the needed size of 178956971x1 pixels is more than a page holds (178956970 pixels)"},
      {std::int64_t{1} << 40, std::int64_t{1} << 40,
       "the needed size of 1099511627776x1099511627776 pixels is more than a page holds "
       "(178956970 pixels)"},
  };
  for (const auto& [width, height, cause] : refused) {
    const auto answer = call(app, needing(photo, width, height));
    EXPECT_FALSE(answer.resolved);
    EXPECT_EQ(answer.rejection, prefix + cause);
  }
  for (const auto& [key, args] : std::vector<std::pair<std::string, json>>{
           {"minWidth", {{"filePath", photo.string()}, {"minWidth", 1.5}, {"minHeight", 1}}},
           {"minHeight", {{"filePath", photo.string()}, {"minWidth", 1}, {"minHeight", "2"}}},
           {"minHeight", {{"filePath", photo.string()}, {"minWidth", 1}}},
       }) {
    const auto answer = call(app, args);
    EXPECT_FALSE(answer.resolved);
    EXPECT_NE(answer.rejection.find(key), std::string::npos) << answer.rejection;
  }
}

// A hostile path is refused as a whole-file read refuses it; damaged or oversized content gives
// the codec's cause; a file of no format known here is left to the page to read (null), nothing
// kept; the next call is answered.
TEST(ReadPhotoForPrint, HostilePathsAndFilesAreErrorsWithTheirCause) {
  FakeApp app;
  for (const auto& hostile : testing::hostile_paths(app.root())) {
    SCOPED_TRACE(hostile.what);
    const auto answer =
        call(app, {{"filePath", hostile.path}, {"minWidth", 10}, {"minHeight", 10}});
    EXPECT_FALSE(answer.resolved);
    EXPECT_EQ(answer.rejection, "Failed to read photo " + hostile.path + ": " + hostile.cause);
  }
  Bytes jpeg = jpeg_of(quadrants(64, 48));
  Bytes garbage(jpeg.begin(), jpeg.begin() + 4);
  garbage.resize(4096, 0x5a);
  // The frame header's height and width (after "FF C0", length and precision) set to 65000.
  Bytes huge = jpeg;
  for (std::size_t i = 0; i + 9 < huge.size(); ++i) {
    if (huge[i] == 0xff && huge[i + 1] == 0xc0) {
      huge[i + 5] = huge[i + 7] = 0xfd;
      huge[i + 6] = huge[i + 8] = 0xe8;
      break;
    }
  }
  const auto garbage_answer = call(app, needing(write(app, "garbage.jpg", garbage), 8, 6));
  EXPECT_FALSE(garbage_answer.resolved);
  EXPECT_TRUE(garbage_answer.rejection.starts_with("Failed to read photo "))
      << garbage_answer.rejection;
  EXPECT_GT(garbage_answer.rejection.size(),
            ("Failed to read photo " + (app.root() / "garbage.jpg").string() + ": ").size());
  const auto huge_path = write(app, "huge.jpg", huge);
  const auto huge_answer = call(app, needing(huge_path, 8, 6));
  EXPECT_FALSE(huge_answer.resolved);
  EXPECT_EQ(huge_answer.rejection, "Failed to read photo " + huge_path.string() +
                                       ": the image of 65000x65000 pixels needs 12675000000 "
                                       "bytes decoded, more than the limit of 536870912");
  const auto missing = app.root() / "missing.jpg";
  const auto missing_answer = call(app, needing(missing, 8, 6));
  EXPECT_FALSE(missing_answer.resolved);
  EXPECT_EQ(missing_answer.rejection, "Failed to read photo " + missing.string() + ": " +
                                          core::read_regular_file(missing).error());
  for (const auto& [name, unknown] : std::vector<std::pair<std::string, std::string>>{
           {"notes.tif", "not a photo at all"}, {"short.png", "\x89P"}, {"empty.jpg", ""}}) {
    SCOPED_TRACE(name);
    const auto kept_before = shell::kept_bytes().count();
    const auto answer =
        call(app, needing(write(app, name, Bytes(unknown.begin(), unknown.end())), 8, 6));
    ASSERT_TRUE(answer.resolved) << answer.rejection;
    EXPECT_TRUE(answer.value.is_null()) << answer.value.dump();
    EXPECT_EQ(shell::kept_bytes().count(), kept_before);
  }
  const auto fine = call(app, needing(write(app, "fine.jpg", jpeg), 8, 6));
  EXPECT_TRUE(fine.resolved) << fine.rejection;
  EXPECT_TRUE(shell::kept_bytes().take(fine.value.at("pixels").get<std::string>()));
}

// Pixels answered but never fetched are let go once more are kept than a print takes at once;
// those still kept are the latest.
TEST(ReadPhotoForPrint, KeepsNoMoreThanItsCountOfAnswers) {
  FakeApp app;
  const auto photo = write(app, "photo.jpg", jpeg_of(quadrants(64, 48)));
  std::vector<std::string> names;
  for (std::size_t i = 0; i < shell::kMaxKeptBytes + 2; ++i) {
    const auto answer = call(app, needing(photo, 32, 24));
    ASSERT_TRUE(answer.resolved) << answer.rejection;
    names.push_back(answer.value.at("pixels").get<std::string>());
  }
  EXPECT_EQ(shell::kept_bytes().count(), shell::kMaxKeptBytes);
  EXPECT_FALSE(shell::kept_bytes().take(names.front()));
  EXPECT_TRUE(shell::kept_bytes().take(names.back()));
  shell::kept_bytes().let_go_beyond(0);
}

}  // namespace
}  // namespace velmora::lib
