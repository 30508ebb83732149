/*
 * Imports photos by path and by base64 upload and checks three things against each other: the JSON
 * reply, the stored copy and the thumbnail decoded from disk. expect_added is the common check of
 * a successful addition; tests supply the content and the name, format, extension and upright size
 * they expect. Sources are made in memory and, for path imports, written below the root of the
 * test's own library. Tests of refusals look for leftovers in photos_dir, in the photo count or in
 * both, because an import writes files as well as a row.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "core/base64.h"
#include "photo_db/image_codec.h"
#include "photo_db/support.h"
#include "support/hostile_paths.h"

namespace velmora::photo_db::test {
namespace {

using nlohmann::json;

// The third group starts with the version digit 4 and the fourth with one of the variant digits 8,
// 9, a or b. Upper-case hex is not accepted.
const std::regex UUID_V4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
// UTC with a Z and either no fraction or one of exactly 3, 6 or 9 digits.
const std::regex JSON_TIME(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?Z)");

// Checks a reply of a successful addition against the files it made.
void expect_added(const CommandLibrary& lib, const nlohmann::ordered_json& photo,
                  const Bytes& content, const std::string& name, const std::string& format,
                  const std::string& extension, int width, int height) {
  // The id names both files, so the paths below are derived from it and not from the original
  // name. That is what lets photos of the same name live in one folder.
  const std::string id = photo.at("id");
  EXPECT_TRUE(std::regex_match(id, UUID_V4)) << id;
  EXPECT_EQ(photo.at("original_name"), name);
  EXPECT_EQ(photo.at("format"), format);
  EXPECT_EQ(photo.at("file_path"), (lib.photos_dir / (id + "." + extension)).string());
  EXPECT_EQ(photo.at("thumbnail_path"), (lib.photos_dir / ("thum_" + id + ".jpg")).string());
  // Size and bytes are those of the input: the library stores the file as given and does not
  // encode it again.
  EXPECT_EQ(photo.at("file_size"), content.size());
  EXPECT_TRUE(std::regex_match(photo.at("upload_time").get<std::string>(), JSON_TIME));
  // A photo just added has not been printed or selected yet; the missing time is null, not an
  // absent key.
  EXPECT_EQ(photo.at("print_count"), 0);
  EXPECT_TRUE(photo.at("last_selected_time").is_null());
  EXPECT_EQ(photo.at("width"), width);
  EXPECT_EQ(photo.at("height"), height);
  EXPECT_EQ(read_file(photo.at("file_path").get<std::string>()), content);
  // Decoded from the file, so the loader tells the real encoding whatever the extension says. It
  // must be a three-band JPEG even when the source has an alpha channel or is a GIF.
  const auto thumbnail = decode(read_file(photo.at("thumbnail_path").get<std::string>()));
  EXPECT_EQ(thumbnail.loader, "jpegload_buffer");
  EXPECT_EQ(thumbnail.bands, 3);
  // The expected size comes from the upright width and height, so a thumbnail made from unrotated
  // dimensions would fail here.
  const auto [tw, th] = thumbnail_size(width, height);
  EXPECT_EQ(thumbnail.width, tw);
  EXPECT_EQ(thumbnail.height, th);
}

TEST(PhotoImport, ImportsByContentWithNameAndFormatFromThePath) {
  const Bytes jpeg = solid_image(".jpg", 64, 48, {200, 100, 50});
  const Bytes png = solid_image(".png", 30, 40, {10, 200, 10, 128});
  const Bytes gif = solid_image(".gif", 33, 20, {0, 0, 255});
  struct Case {
    std::string name;
    Bytes content;
    std::string format;
    std::string extension;
    int width, height;
  };
  // A known extension gives the format in lower case, while the stored extension is normalised:
  // "scan.TIFF" has format "tiff" and is stored as .tif. A name without an extension, such as
  // "noextension" or ".hidden", counts as jpg even when the content is PNG. An unknown or empty
  // extension, as in "photo.jfif.gif-less" or "ends with dot.", takes the format of the content,
  // here gif.
  const std::vector<Case> cases = {
      {"IMG_1.JPG", jpeg, "jpg", "jpg", 64, 48},
      {"scan.jpeg", jpeg, "jpeg", "jpg", 64, 48},
      {"scan.TIFF", solid_image(".tif", 20, 25, {1, 2, 3}), "tiff", "tif", 20, 25},
      {"alpha.png", png, "png", "png", 30, 40},
      {"anim.gif", gif, "gif", "gif", 33, 20},
      {"old.bmp", solid_image(".bmp", 21, 13, {9, 9, 9}), "bmp", "bmp", 21, 13},
      {"phone.webp", solid_image(".webp", 50, 50, {90, 80, 70}), "webp", "webp", 50, 50},
      {"x.jpg", png, "jpg", "jpg", 30, 40},   // a PNG named .jpg decodes as PNG
      {"x.png", jpeg, "png", "png", 64, 48},  // and a JPEG named .png as JPEG
      {"noextension", png, "jpg", "jpg", 30, 40},
      {"photo.jfif", jpeg, "jpg", "jpg", 64, 48},
      {"photo.jfif.gif-less", gif, "gif", "gif", 33, 20},
      {"ends with dot.", gif, "gif", "gif", 33, 20},
      {".hidden", png, "jpg", "jpg", 30, 40},
  };
  CommandLibrary lib;
  const auto sources = lib.app.root() / "sources";
  std::filesystem::create_directories(sources);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = sources / c.name;
    write_file(path, c.content);
    const auto photo = lib.ok("import_photo_from_path", {{"filePath", path.string()}});
    // Skips the file checks when there is no photo to check, so the other cases still run.
    if (!photo.is_object()) continue;
    expect_added(lib, photo, c.content, c.name, c.format, c.extension, c.width, c.height);
    EXPECT_EQ(read_file(path), c.content) << "the source stays where it is";
  }
  // Several cases share the same bytes, so this also shows that equal content is kept as separate
  // photos.
  EXPECT_EQ(lib.ok("get_all_photos").at("total_count"), cases.size());
}

// Camera and phone photos at full size in the orientations they are written with: stored as
// they are, measured upright, and the thumbnail upright (the stored corners land where the tag
// says they belong).
TEST(PhotoImport, LargePhotosAreUprightInEveryOrientation) {
  using Spot = std::array<double, 2>;
  // Fractions of width and height, 3% in from the edges, so that the sample falls inside the
  // coloured corner and not on its border.
  const Spot top_left{0.03, 0.03}, top_right{0.97, 0.03}, bottom_left{0.03, 0.97},
      bottom_right{0.97, 0.97};
  struct Case {
    int orientation;
    int width, height;  // upright
    Spot red, green;    // where the stored top-left and top-right corners show
  };
  // The stored picture is 4000 by 3000 in each case. Orientation 6 is shown turned a quarter
  // clockwise: stored top-left goes to top-right, top-right goes to bottom-right, and the sides
  // swap to 3000 by 4000. Orientation 3 is a half turn and keeps the sides. Orientation 5 mirrors
  // across the diagonal, so top-left stays and top-right goes to bottom-left; looking at one
  // corner alone would not tell it from orientation 1.
  const std::vector<Case> cases = {
      {1, 4000, 3000, top_left, top_right},     {3, 4000, 3000, bottom_right, bottom_left},
      {6, 3000, 4000, top_right, bottom_right}, {8, 3000, 4000, bottom_left, top_left},
      {5, 3000, 4000, top_left, bottom_left},
  };
  CommandLibrary lib;
  for (const auto& c : cases) {
    SCOPED_TRACE("orientation " + std::to_string(c.orientation));
    const Bytes photo = corner_marked_jpeg(4000, 3000, c.orientation);
    const std::string name = "IMG_000" + std::to_string(c.orientation) + ".JPG";
    write_file(lib.app.root() / name, photo);
    const auto reply =
        lib.ok("import_photo_from_path", {{"filePath", (lib.app.root() / name).string()}});
    if (!reply.is_object()) continue;
    // The original must still match byte for byte, so turning the picture upright applies to the
    // reply's dimensions and to the thumbnail, never to the stored file.
    expect_added(lib, reply, photo, name, "jpg", "jpg", c.width, c.height);
    const auto thumbnail = decode(read_file(reply.at("thumbnail_path").get<std::string>()));
    // Scaling and JPEG encoding shift colours, most near edges, so the small corner marks get a
    // tolerance of 30 and the plain grey centre only 6.
    expect_near_colour(thumbnail.pixel_at_fraction(c.red[0], c.red[1]), {220, 20, 20}, 30);
    expect_near_colour(thumbnail.pixel_at_fraction(c.green[0], c.green[1]), {20, 200, 20}, 30);
    expect_near_colour(thumbnail.pixel_at_fraction(0.5, 0.5), {128, 128, 128}, 6);
  }
}

// Cameras restart their numbering: the library keeps every photo whatever its name.
TEST(PhotoImport, KeepsSameNamedPhotosFromTwoFolders) {
  CommandLibrary lib;
  // Different colours and shapes, so a second import that overwrote the first would be seen in the
  // stored bytes.
  std::vector<Bytes> contents = {solid_image(".jpg", 40, 30, {200, 0, 0}),
                                 solid_image(".jpg", 30, 40, {0, 0, 200})};
  std::set<std::string> ids;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    const auto folder = lib.app.root() / ("card" + std::to_string(i)) / "DCIM";
    std::filesystem::create_directories(folder);
    write_file(folder / "IMG_0001.JPG", contents[i]);
    const auto photo =
        lib.ok("import_photo_from_path", {{"filePath", (folder / "IMG_0001.JPG").string()}});
    if (!photo.is_object()) continue;
    ids.insert(photo.at("id").get<std::string>());
    EXPECT_EQ(read_file(photo.at("file_path").get<std::string>()), contents[i]);
  }
  // A set drops duplicates, so two entries mean two different ids.
  EXPECT_EQ(ids.size(), 2u);
  EXPECT_EQ(lib.ok("get_all_photos").at("total_count"), 2);
}

TEST(PhotoImport, TakesTheNameFromEitherSeparator) {
  const Bytes png = solid_image(".png", 8, 8, {1, 2, 3});
  CommandLibrary lib;
  // On a POSIX file system the backslash is an ordinary character, so this creates a single folder
  // named "a\b".
  const auto folder = lib.app.root() / "a\\b";
  std::filesystem::create_directories(folder);
  write_file(folder / "c.png", png);
  // "/" and "\" both separate, so the name is "c.png" and not "a\b/c.png".
  const auto photo = lib.ok("import_photo_from_path", {{"filePath", (folder / "c.png").string()}});
  EXPECT_EQ(photo.at("original_name"), "c.png");
}

// A phone's upload is saved under the server's safe name: the photo keeps the name the phone
// sent, while the stored file keeps a safe name of the library's. Left out, null or empty, the
// name comes from the path.
TEST(PhotoImport, TakesTheGivenOriginalName) {
  const Bytes jpeg = solid_image(".jpg", 40, 30, {10, 200, 10});
  struct Case {
    json name;  // the value of originalName; a discarded value leaves the key out
    std::string expected;
  };
  // A given name is kept as it is, with its slash, its ".." and its accented letters, because no
  // file path is built from it. "holiday.jpeg" still yields the format jpg, not jpeg: the given
  // name does not decide the format.
  const std::vector<Case> cases = {
      {"Été 2024/../IMG_0042.JPG", "Été 2024/../IMG_0042.JPG"},
      {"holiday.jpeg", "holiday.jpeg"},
      {nullptr, "5d1c0b8e.jpg"},
      {"", "5d1c0b8e.jpg"},
      {json(json::value_t::discarded), "5d1c0b8e.jpg"},
  };
  CommandLibrary lib;
  const auto saved = lib.app.root() / "5d1c0b8e.jpg";
  write_file(saved, jpeg);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.dump());
    json args = {{"filePath", saved.string()}};
    // Null and a missing key are different requests, so the discarded value marks the case in
    // which the key is left out.
    if (!c.name.is_discarded()) args["originalName"] = c.name;
    const auto photo = lib.ok("import_photo_from_path", args);
    if (!photo.is_object()) continue;
    expect_added(lib, photo, jpeg, c.expected, "jpg", "jpg", 40, 30);
  }
  // A value of the wrong type is refused as an invalid argument, before the import's own "Failed
  // to import photo" wording applies. Only the start of the text is pinned.
  EXPECT_TRUE(
      lib.rejected("import_photo_from_path", {{"filePath", saved.string()}, {"originalName", 42}})
          .starts_with("invalid argument `originalName` of command "
                       "`import_photo_from_path`: "));
}

TEST(PhotoImport, RefusedContentLeavesNoFileAndNoRow) {
  // Half of a real JPEG: it is an image by its first bytes but cannot be decoded to the end.
  Bytes truncated = solid_image(".jpg", 300, 200, {10, 20, 30});
  truncated.resize(truncated.size() / 2);
  // Starts with the "ftyp" and "heic" marks of a HEIC file, followed by filler, so the refusal is
  // tested without a real picture.
  Bytes heic_like = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c'};
  heic_like.resize(300, 0x55);
  struct Case {
    std::string name;
    Bytes content;
    std::string expected;  // the start of the rejection
  };
  // The last two cases pin only the category of the error, since the text after it is not fixed
  // here.
  const std::vector<Case> cases = {
      {"IMG_0001.HEIC", heic_like,
       "Failed to import photo: Image processing error: the image format could not be determined"},
      {"garbage.jpg", Bytes(500, 0x42),
       "Failed to import photo: Image processing error: the image format could not be determined"},
      {"cut.jpg", truncated, "Failed to import photo: Image processing error: "},
      {"empty.png", Bytes{}, "Failed to import photo: Image processing error: "},
  };
  CommandLibrary lib;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = lib.app.root() / c.name;
    write_file(path, c.content);
    const auto text = lib.rejected("import_photo_from_path", {{"filePath", path.string()}});
    EXPECT_EQ(text.substr(0, c.expected.size()), c.expected) << text;
  }
  // Looked at after all the cases, so a file or row left by one of them would show.
  EXPECT_TRUE(folder_entries(lib.photos_dir).empty());
  EXPECT_EQ(lib.ok("get_all_photos").at("total_count"), 0);
}

// The codes are the POSIX error numbers for a missing entry (2) and a directory (21), and the
// texts are the system's own.
TEST(PhotoImport, UnreadablePathOrMissingPhotosFolderIsAnIoError) {
  CommandLibrary lib;
  EXPECT_EQ(lib.rejected("import_photo_from_path",
                         {{"filePath", (lib.app.root() / "missing.jpg").string()}}),
            "Failed to import photo: IO error: No such file or directory (error code 2)");
  EXPECT_EQ(lib.rejected("import_photo_from_path", {{"filePath", lib.app.root().string()}}),
            "Failed to import photo: IO error: Is a directory (error code 21)");
  const auto source = lib.app.root() / "ok.png";
  write_file(source, solid_image(".png", 8, 8, {1, 2, 3}));
  // The source is valid here, so the failure can only come from the missing destination. The
  // import must report it and not create the folder again.
  std::filesystem::remove_all(lib.photos_dir);
  EXPECT_EQ(lib.rejected("import_photo_from_path", {{"filePath", source.string()}}),
            "Failed to import photo: IO error: No such file or directory (error code 2)");
  EXPECT_FALSE(std::filesystem::exists(lib.photos_dir));
  EXPECT_EQ(lib.ok("get_all_photos").at("total_count"), 0);
}

// Refused before anything is read, with nothing written, and the library answers the next command.
TEST(PhotoImport, RefusesWhatIsNotARegularFileOfBoundedSize) {
  CommandLibrary lib;
  // An entry brings a description for the trace, the path to try and the cause expected in the
  // error.
  for (const auto& hostile : testing::hostile_paths(lib.app.root())) {
    SCOPED_TRACE(hostile.what);
    EXPECT_EQ(lib.rejected("import_photo_from_path", {{"filePath", hostile.path}}),
              "Failed to import photo: IO error: " + hostile.cause);
    EXPECT_EQ(lib.ok("get_all_photos").at("total_count"), 0);
  }
  EXPECT_TRUE(folder_entries(lib.photos_dir).empty());
}

TEST(PhotoImport, FailedInsertRemovesTheFilesItWrote) {
  CommandLibrary lib;
  RawDb raw(lib.db_path);
  // The trigger makes the database refuse the row of an otherwise valid photo, so the import fails
  // at its last obstacle. The trigger's own text, "no room", must reach the caller.
  raw.exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON photos BEGIN SELECT RAISE(ABORT, 'no room'); "
      "END");
  const auto source = lib.app.root() / "ok.png";
  write_file(source, solid_image(".png", 8, 8, {1, 2, 3}));
  EXPECT_EQ(lib.rejected("import_photo_from_path", {{"filePath", source.string()}}),
            "Failed to import photo: Database error: no room");
  // Neither the stored copy nor the thumbnail may outlive the failed insert, as no row would point
  // to them.
  EXPECT_TRUE(folder_entries(lib.photos_dir).empty());
}

TEST(PhotoUpload, DecodesStrictBase64AndKeepsNameAndFormat) {
  const Bytes png = solid_image(".png", 12, 10, {5, 6, 7});
  const std::string data = core::base64::encode(png);
  struct Case {
    std::string name;
    std::string format;
    std::string extension;
  };
  // The format is answered as sent, even when empty or unknown. The stored extension is looked for
  // in the format text, then in the name, then in the content: "JPEG" wins over "a.png",
  // "x-unknown" falls back to the .webp of the name although the bytes are PNG, and "camera" with
  // "heic" ends at the content's png. A backslash in an uploaded name is kept, unlike in a name
  // taken from a path.
  const std::vector<Case> cases = {
      {"a.png", "JPEG", "jpg"},  // the format text decides the extension when it names one
      {"a.png", "", "png"},
      {"a.png", "png", "png"},
      {"camera", "heic", "png"},  // neither names one: the content does
      {"dir\\b.webp", "x-unknown", "webp"},
  };
  CommandLibrary lib;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " / " + c.format);
    const auto photo =
        lib.ok("upload_photo",
               {{"request", {{"original_name", c.name}, {"data", data}, {"format", c.format}}}});
    if (!photo.is_object()) continue;
    expect_added(lib, photo, png, c.name, c.format, c.extension, 12, 10);
  }
  // The array form of the request.
  const auto photo = lib.ok("upload_photo", {{"request", json::array({"arr.png", data, "png"})}});
  EXPECT_EQ(photo.at("original_name"), "arr.png");
}

TEST(PhotoUpload, RefusesDataThatIsNotStrictBase64) {
  const std::string data = core::base64::encode(solid_image(".png", 4, 4, {1, 1, 1}));
  struct Case {
    std::string label;
    json request;
    std::string expected;
  };
  // The line break is put after 8 characters, a whole number of base64 groups, so the newline
  // itself is the only thing wrong. Empty text is valid base64 for zero bytes; it passes the
  // decoder and fails later, with the image error.
  const std::vector<Case> cases = {
      {"data URL",
       {{"original_name", "a.png"}, {"data", "data:image/png;base64," + data}, {"format", "png"}},
       "Failed to upload photo: Invalid image data"},
      {"line break",
       {{"original_name", "a.png"},
        {"data", data.substr(0, 8) + "\n" + data.substr(8)},
        {"format", "png"}},
       "Failed to upload photo: Invalid image data"},
      {"empty data",
       {{"original_name", "a.png"}, {"data", ""}, {"format", "png"}},
       "Failed to upload photo: Image processing error: the image format could not be determined"},
  };
  CommandLibrary lib;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(lib.rejected("upload_photo", {{"request", c.request}}), c.expected);
  }
  EXPECT_TRUE(folder_entries(lib.photos_dir).empty());
  // Bad requests are the shell's: a missing field, null, or an array of the wrong length.
  for (const json& request : {json{{"original_name", "a"}, {"data", data}},
                              json{{"original_name", "a"}, {"data", nullptr}, {"format", "png"}},
                              json::array({"a", data})}) {
    // These are stopped while the request is read, so the message names the request type instead
    // of the failed upload.
    const auto text = lib.rejected("upload_photo", {{"request", request}});
    EXPECT_NE(text.find("PhotoUploadRequest"), std::string::npos) << text;
  }
}

// A name longer than a file name can be is kept to its first 255 bytes, whole characters only,
// so that one photo cannot slow every later listing.
TEST(PhotoUpload, StoredNameAndFormatAreCappedAtAFileNameLength) {
  const std::string data = core::base64::encode(solid_image(".png", 4, 4, {1, 1, 1}));
  // 254 ASCII bytes, then two-byte characters: the cut falls inside the first of them.
  const std::string name = std::string(254, 'a') + std::string(8000, 'x').replace(0, 2, "\xC3\xA9");
  // 16 MiB of text in a field that is normally a few letters long, to show that the cap holds for
  // the format too.
  const std::string huge(16 * 1024 * 1024, 'n');
  CommandLibrary lib;
  const auto photo = lib.ok(
      "upload_photo", {{"request", {{"original_name", name}, {"data", data}, {"format", huge}}}});
  ASSERT_TRUE(photo.is_object());
  // Byte 255 would be the first half of a two-byte character, so the cut moves back to 254. The
  // format is plain ASCII and keeps the full 255.
  EXPECT_EQ(photo.at("original_name"), std::string(254, 'a'));
  EXPECT_EQ(photo.at("format"), std::string(255, 'n'));
  // The listing is checked as well as the reply, so the shortened text must be what was stored and
  // not only what was answered.
  const auto listed = lib.ok("get_all_photos").at("photos").at(0);
  EXPECT_EQ(listed.at("original_name"), std::string(254, 'a'));
  EXPECT_EQ(listed.at("format"), std::string(255, 'n'));
}

}  // namespace
}  // namespace velmora::photo_db::test
