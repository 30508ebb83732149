#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "photo_db/database.h"
#include "support/fake_app.h"

namespace velmora::photo_db::test {

using Bytes = std::vector<std::uint8_t>;

// Small images made with libvips: a solid colour of `bands` channels (8-bit unless `deep`),
// saved through the saver for `suffix` (".jpg", ".png", ".gif", ".bmp", ".webp", ".tif").
Bytes solid_image(std::string_view suffix, int width, int height, std::vector<double> colour);
// A 16-bit RGB PNG of one colour.
Bytes deep_png(int width, int height, std::array<double, 3> colour);
// A CMYK JPEG of one ink mix (0 to 255 each).
Bytes cmyk_jpeg(int width, int height, std::array<double, 4> inks);
// Left half `left`, right half `right` (RGB), as JPEG, with the EXIF orientation tag when it is
// not 1.
Bytes split_jpeg(int width, int height, std::array<double, 3> left, std::array<double, 3> right,
                 int orientation);
// Left half transparent with colour `hidden`, right half opaque `shown`, as RGBA in the format of
// `suffix` (".png", ".webp", ".tif", ".bmp").
Bytes half_transparent_image(std::string_view suffix, int width, int height,
                             std::array<double, 3> hidden, std::array<double, 3> shown);
// A grey JPEG as a camera stores it, with a red square in its stored top-left corner and a green
// one in its stored top-right corner (each an eighth of the shorter side), tagged `orientation`.
Bytes corner_marked_jpeg(int width, int height, int orientation);

struct Decoded {
  int width = 0;
  int height = 0;
  int bands = 0;
  std::string loader;
  std::vector<double> pixel_at_fraction(double fx, double fy) const;
  Bytes source;
};
// Decodes with libvips to check a thumbnail; the pixel lookups decode again.
Decoded decode(const Bytes& bytes);
void expect_near_colour(const std::vector<double>& pixel, std::array<double, 3> expected,
                        double tolerance);

Bytes read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const Bytes& bytes);
void write_text(const std::filesystem::path& path, std::string_view text);
std::vector<std::string> folder_entries(const std::filesystem::path& folder);

// A second connection to a library file, for looking at and tampering with rows directly.
class RawDb {
 public:
  explicit RawDb(const std::filesystem::path& path);
  ~RawDb();
  void exec(const std::string& sql);
  std::int64_t integer(const std::string& sql);
  // Every row of the query as a JSON array of its columns (NULL as null).
  nlohmann::json rows(const std::string& sql);

 private:
  struct sqlite3* db_ = nullptr;
};

// A library opened directly on a private temporary folder.
struct DirectLibrary {
  testing::FakeApp app;  // only for its temporary root
  std::filesystem::path db_path = app.root() / "photos.db";
  std::filesystem::path photos_dir = app.root() / "photos";
  PhotoDatabase open();
};

// The full command table on a fake shell whose library has been initialised.
struct CommandLibrary {
  CommandLibrary();
  testing::Answer call(std::string command, nlohmann::json args = nlohmann::json::object());
  // The reply when the call resolved; a failed expectation otherwise.
  nlohmann::ordered_json ok(std::string command, nlohmann::json args = nlohmann::json::object());
  std::string rejected(std::string command, nlohmann::json args = nlohmann::json::object());

  testing::FakeApp app;
  std::filesystem::path folder = app.root() / "data";
  std::filesystem::path photos_dir = folder / "photos";
  std::filesystem::path db_path = folder / "photos.db";
};

}  // namespace velmora::photo_db::test
