/*
 * Makes encoded test images in memory with libvips, reads and writes small files, and gives tests
 * a library to work on. The image builders compose pixels, mostly from solid and split, and pass
 * them to save, which returns encoded bytes; decode goes the other way. libvips must be started
 * before its first use, which solid, deep_png and decode see to. DirectLibrary opens a
 * PhotoDatabase itself, CommandLibrary goes through the command handler, and RawDb looks at the
 * same file with plain SQL.
 */
#include "photo_db/support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <mutex>
#include <vips/vips8>

#include "app/command_table.h"

namespace velmora::photo_db::test {
namespace {

using vips::VImage;

// Can be called any number of times and from several threads; only the first call does the work.
// It aborts on failure, as no image could be made afterwards.
void start_vips() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (VIPS_INIT("velmora-test") != 0) std::abort();
    // Turns off the cache of operation results, so each test computes its images anew.
    vips_cache_set_max(0);
  });
}

// Builds one band per entry of `colour` by adding the values to a black image. The cast clips to
// 0..255, and the tag then says how to read the bands without changing any pixel: three or more as
// sRGB, fewer as grey.
VImage solid(int width, int height, std::vector<double> colour) {
  start_vips();
  VImage image = VImage::black(width, height, VImage::option()->set("bands", int(colour.size())));
  image = (image + colour).cast(VIPS_FORMAT_UCHAR);
  const auto interpretation =
      colour.size() >= 3 ? VIPS_INTERPRETATION_sRGB : VIPS_INTERPRETATION_B_W;
  return image.copy(VImage::option()->set("interpretation", interpretation));
}

// Encodes to memory, with the suffix choosing the format. `options` reaches the saver only on the
// path that does not write BMP.
Bytes save(const VImage& image, std::string_view suffix, vips::VOption* options = nullptr) {
  void* buffer = nullptr;
  size_t length = 0;
  if (suffix == ".bmp") {
    // BMP goes through the ImageMagick saver with the format named outright. The blob owns its
    // memory, so the bytes are copied before the reference is dropped.
    VipsBlob* blob = image.magicksave_buffer(VImage::option()->set("format", "bmp"));
    const auto* data = static_cast<const std::uint8_t*>(VIPS_AREA(blob)->data);
    Bytes bytes(data, data + VIPS_AREA(blob)->length);
    vips_area_unref(VIPS_AREA(blob));
    return bytes;
  }
  image.write_to_buffer(std::string(suffix).c_str(), &buffer, &length, options);
  const auto* data = static_cast<const std::uint8_t*>(buffer);
  Bytes bytes(data, data + length);
  g_free(buffer);
  return bytes;
}

// The right half takes the odd pixel: width 5 gives 2 on the left and 3 on the right, so the total
// is still `width`.
VImage split(int width, int height, std::array<double, 3> left, std::array<double, 3> right) {
  const VImage l = solid(width / 2, height, {left[0], left[1], left[2]});
  const VImage r = solid(width - width / 2, height, {right[0], right[1], right[2]});
  // Without "expand" the result would keep the size of the left half and the right one would be
  // cut off.
  return l.insert(r, width / 2, 0, VImage::option()->set("expand", true));
}

}  // namespace

Bytes solid_image(std::string_view suffix, int width, int height, std::vector<double> colour) {
  return save(solid(width, height, std::move(colour)), suffix);
}

// Colours are on the 16-bit scale, 0 to 65535. It cannot start from solid, which clips to 8 bits,
// so it starts libvips itself.
Bytes deep_png(int width, int height, std::array<double, 3> colour) {
  start_vips();
  VImage image = VImage::black(width, height, VImage::option()->set("bands", 3));
  image = (image + std::vector<double>{colour[0], colour[1], colour[2]})
              .cast(VIPS_FORMAT_USHORT)
              .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
  return save(image, ".png");
}

Bytes cmyk_jpeg(int width, int height, std::array<double, 4> inks) {
  // solid tags four bands as sRGB; the new tag makes the saver treat the fourth band as ink rather
  // than as alpha.
  const VImage image = solid(width, height, {inks[0], inks[1], inks[2], inks[3]})
                           .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_CMYK));
  return save(image, ".jpg", VImage::option()->set("Q", 95));
}

// Pixels are stored as given and `orientation` is only written as a tag, so left and right mean
// the sides before a viewer turns the image. With 1, the upright case, no tag is set here.
Bytes split_jpeg(int width, int height, std::array<double, 3> left, std::array<double, 3> right,
                 int orientation) {
  VImage image = split(width, height, left, right).copy();
  if (orientation != 1) image.set("orientation", orientation);
  return save(image, ".jpg", VImage::option()->set("Q", 95));
}

Bytes half_transparent_image(std::string_view suffix, int width, int height,
                             std::array<double, 3> hidden, std::array<double, 3> shown) {
  const VImage colours = split(width, height, hidden, shown);
  // One band of a black and white split serves as alpha: 0 on the left, 255 on the right. The
  // `hidden` colour stays in the pixels under zero alpha, so it shows up if alpha is dropped
  // instead of applied.
  const VImage alpha = split(width, height, {0, 0, 0}, {255, 255, 255})[0];
  return save(colours.bandjoin(alpha).copy(
                  VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)),
              suffix);
}

// Marks the stored top left corner red and the top right one green. Two marks are needed to tell a
// turned image from a mirrored one.
Bytes corner_marked_jpeg(int width, int height, int orientation) {
  // 160 by 80 gives marks of 10 pixels. The shorter side must be at least 8, or the marks would
  // have no size.
  const int side = std::min(width, height) / 8;
  VImage image = solid(width, height, {128, 128, 128})
                     .insert(solid(side, side, {220, 20, 20}), 0, 0)
                     .insert(solid(side, side, {20, 200, 20}), width - side, 0)
                     .copy();
  image.set("orientation", orientation);
  return save(image, ".jpg", VImage::option()->set("Q", 90));
}

Decoded decode(const Bytes& bytes) {
  start_vips();
  const VImage image = VImage::new_from_buffer(bytes.data(), bytes.size(), "");
  // Stays null if the image names no loader, and the result then holds an empty string. The
  // encoded bytes are kept as well, since pixel_at_fraction decodes them again.
  const char* loader = nullptr;
  vips_image_get_string(image.get_image(), "vips-loader", &loader);
  return {image.width(), image.height(), image.bands(), loader ? loader : "", bytes};
}

std::vector<double> Decoded::pixel_at_fraction(double fx, double fy) const {
  const VImage image = VImage::new_from_buffer(source.data(), source.size(), "");
  // Fractions run from 0 to 1, and 1 is the last pixel. The position is cut down to a whole
  // number: 0.5 of a width of 100 is 49.5, so column 49.
  return image.getpoint(static_cast<int>(fx * (width - 1)), static_cast<int>(fy * (height - 1)));
}

void expect_near_colour(const std::vector<double>& pixel, std::array<double, 3> expected,
                        double tolerance) {
  // Rejects grey pixels and pixels with alpha. ASSERT leaves only this helper, so the calling test
  // goes on.
  ASSERT_EQ(pixel.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(pixel[i], expected[i], tolerance) << "channel " << i;
}

// A file that cannot be opened gives empty bytes, the same as an empty file.
Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void write_text(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Directory order is unspecified, so names are sorted to make comparisons stable. Subfolders are
// listed too, and a missing folder throws.
std::vector<std::string> folder_entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

RawDb::RawDb(const std::filesystem::path& path) {
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << "cannot open " << path;
  // Waits up to five seconds for a lock held by the library's connection instead of failing at
  // once.
  sqlite3_busy_timeout(db_, 5000);
}

RawDb::~RawDb() { sqlite3_close(db_); }

void RawDb::exec(const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << (message ? message : "");
  }
  // SQLite allocates the message, so it must free it; null is fine here.
  sqlite3_free(message);
}

// Returns an array of rows, each an array of column values in SELECT order. The JSON type follows
// the type of the stored value, so 4.0 and 0 stay apart as real and integer. A statement that does
// not compile records a failure and gives an empty array.
nlohmann::json RawDb::rows(const std::string& sql) {
  nlohmann::json rows = nlohmann::json::array();
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
    return rows;
  }
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    nlohmann::json row = nlohmann::json::array();
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
          row.push_back(sqlite3_column_int64(stmt, i));
          break;
        case SQLITE_FLOAT:
          row.push_back(sqlite3_column_double(stmt, i));
          break;
        case SQLITE_NULL:
          row.push_back(nullptr);
          break;
        default:
          row.push_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
      }
    }
    rows.push_back(std::move(row));
  }
  // Needed before the destructor: sqlite3_close refuses to close a connection that still has open
  // statements.
  sqlite3_finalize(stmt);
  return rows;
}

// For queries that give exactly one row, of which the first column is read. Any other row count
// records a failure and returns -1.
std::int64_t RawDb::integer(const std::string& sql) {
  const auto result = rows(sql);
  if (result.size() != 1) {
    ADD_FAILURE() << sql << " gave " << result.dump();
    return -1;
  }
  return result[0][0].get<std::int64_t>();
}

PhotoDatabase DirectLibrary::open() {
  auto db = PhotoDatabase::open(db_path, photos_dir);
  if (!db) {
    ADD_FAILURE() << db.error().display();
    // There is no database to return, so the whole test program stops after the cause is recorded.
    std::abort();
  }
  return std::move(*db);
}

CommandLibrary::CommandLibrary() {
  const auto answer = call("init_photo_database");
  // EXPECT is used because the ASSERT macros return from the function, which a constructor does
  // not allow.
  EXPECT_TRUE(answer.resolved) << answer.rejection;
}

testing::Answer CommandLibrary::call(std::string command, nlohmann::json args) {
  return testing::call_and_wait(lib::invoke_handler, app, std::move(command), std::move(args));
}

nlohmann::ordered_json CommandLibrary::ok(std::string command, nlohmann::json args) {
  // `command` is passed as a copy because the failure message below still needs it.
  auto answer = call(command, std::move(args));
  EXPECT_TRUE(answer.resolved) << command << ": " << answer.rejection;
  return answer.value;
}

// The counterpart of ok(): a command that resolves is the failure here, and its value is printed
// to show what came back.
std::string CommandLibrary::rejected(std::string command, nlohmann::json args) {
  auto answer = call(command, std::move(args));
  EXPECT_FALSE(answer.resolved) << command << " resolved with " << answer.value.dump();
  return answer.rejection;
}

}  // namespace velmora::photo_db::test
