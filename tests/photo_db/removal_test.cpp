/*
 * Sends photo commands through the app's command handler to a real library on disk and checks what
 * each leaves in the rows, in the photos folder and on stderr. The tests start from Library, which
 * imports photos and keeps their listing as a snapshot; later listings are compared with it, and
 * its paths and ids stay usable after the rows are gone. Deletions that may warn run inside
 * captured_errors, because a file that cannot be removed is reported on stderr while the command
 * still succeeds. RawDb opens a second connection to the same database, to make deletes fail or to
 * read and set columns directly.
 */
#include <gtest/gtest.h>

#include "app/command_table.h"
#include "core/times.h"
#include "photo_db/support.h"

namespace velmora::photo_db::test {
namespace {

using nlohmann::json;

// A library with `count` imported photos, their replies newest first.
struct Library : CommandLibrary {
  // Every photo comes from the same source image, so tests tell them apart by id and stored path,
  // not by pixels. ok() records a test failure but does not stop, so a failed import also shows up
  // later as an out-of-range at(i).
  explicit Library(int count) {
    const auto source = app.root() / "source.png";
    write_file(source, solid_image(".png", 16, 12, {1, 2, 3}));
    for (int i = 0; i < count; ++i) ok("import_photo_from_path", {{"filePath", source.string()}});
    photos = ok("get_all_photos").at("photos");
  }
  std::string file(int i) const { return photos.at(i).at("file_path"); }
  std::string thumbnail(int i) const { return photos.at(i).at("thumbnail_path"); }
  std::string id(int i) const { return photos.at(i).at("id"); }
  // Filled once at the end of the constructor and not refreshed, so index i keeps meaning the same
  // photo after deletions.
  nlohmann::ordered_json photos;
};

// GoogleTest allows one stderr capture at a time, so calls must not be nested, and `run` has to
// return normally for the capture to be closed.
std::string captured_errors(const std::function<void()>& run) {
  ::testing::internal::CaptureStderr();
  run();
  return ::testing::internal::GetCapturedStderr();
}

TEST(PhotoRemoval, DeletePhotoRemovesRowAndFiles) {
  Library lib(2);
  const auto lines = captured_errors([&] {
    // A successful delete replies with JSON null, which compares equal to nullptr.
    EXPECT_EQ(lib.ok("delete_photo", {{"photoId", lib.id(0)}}), nullptr);
  });
  EXPECT_EQ(lines, "");
  EXPECT_FALSE(std::filesystem::exists(lib.file(0)));
  EXPECT_FALSE(std::filesystem::exists(lib.thumbnail(0)));
  EXPECT_TRUE(std::filesystem::exists(lib.file(1)));
  const auto left = lib.ok("get_all_photos").at("photos");
  // Stops the test here if the list is empty, since left[0] is read next.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].at("id"), lib.id(1));
}

TEST(PhotoRemoval, DeletePhotoWithMissingFilesWarnsAndDeletesTheRow) {
  Library lib(1);
  std::filesystem::remove(lib.file(0));
  std::filesystem::remove(lib.thumbnail(0));
  const auto lines = captured_errors([&] {
    EXPECT_EQ(lib.ok("delete_photo", {{"photoId", lib.id(0)}}), nullptr);
  });
  // The whole text is compared, so the order counts too: the photo file is tried before its
  // thumbnail. Error code 2 is ENOENT.
  EXPECT_EQ(lines, "Warning: Failed to delete file " + lib.file(0) +
                       ": No such file or directory (error code 2)\n"
                       "Warning: Failed to delete thumbnail " +
                       lib.thumbnail(0) + ": No such file or directory (error code 2)\n");
  EXPECT_EQ(lib.ok("get_all_photos").at("total_count"), 0);
}

TEST(PhotoRemoval, DeleteOfAnUnknownIdTouchesNothing) {
  Library lib(1);
  const auto lines = captured_errors([&] {
    // Unlike the usage records further down, a delete has to find its row: an unknown id is an
    // error, not an empty success.
    EXPECT_EQ(lib.rejected("delete_photo", {{"photoId", "nobody"}}),
              "Failed to delete photo: Database error: Query returned no rows");
  });
  EXPECT_EQ(lines, "");
  EXPECT_TRUE(std::filesystem::exists(lib.file(0)));
  EXPECT_EQ(lib.ok("get_all_photos").at("total_count"), 1);
}

TEST(PhotoRemoval, FailedDeleteKeepsRowsAndFiles) {
  Library lib(2);
  RawDb raw(lib.db_path);
  // The trigger is stored in the database, so it also binds the library's own connection. Each row
  // delete then aborts with the text 'kept', which must come back in the rejection. Files may go
  // only when the row delete has succeeded; otherwise the checks below would find rows whose files
  // are gone.
  raw.exec("CREATE TRIGGER keep BEFORE DELETE ON photos BEGIN SELECT RAISE(ABORT, 'kept'); END");
  EXPECT_EQ(lib.rejected("delete_photo", {{"photoId", lib.id(0)}}),
            "Failed to delete photo: Database error: kept");
  EXPECT_EQ(lib.rejected("delete_all_photos"), "Failed to delete all photos: Database error: kept");
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(std::filesystem::exists(lib.file(i)));
    EXPECT_TRUE(std::filesystem::exists(lib.thumbnail(i)));
  }
  EXPECT_EQ(lib.ok("get_all_photos").at("photos"), lib.photos);
}

TEST(PhotoRemoval, DeleteAllCountsRemovedPhotoFiles) {
  {
    // An empty library is a success with count 0, not an error.
    Library empty(0);
    const auto lines = captured_errors([&] { EXPECT_EQ(empty.ok("delete_all_photos"), 0); });
    EXPECT_EQ(lines, "");
  }
  Library lib(3);
  const auto stray = lib.photos_dir / "stray.jpg";
  write_file(stray, Bytes(3, 1));
  std::filesystem::remove(lib.file(1));
  std::filesystem::remove(lib.thumbnail(2));
  // The reply counts photo files actually removed, not rows or thumbnails. Of three photos, photo
  // 1 has no file left and does not count, while photo 2 lacks only its thumbnail and does: 3 - 1
  // = 2.
  const auto lines = captured_errors([&] { EXPECT_EQ(lib.ok("delete_all_photos"), 2); });
  EXPECT_EQ(lines, "Warning: Failed to delete file " + lib.file(1) +
                       ": No such file or directory (error code 2)\n"
                       "Warning: Failed to delete thumbnail " +
                       lib.thumbnail(2) + ": No such file or directory (error code 2)\n");
  EXPECT_EQ(lib.ok("get_all_photos").at("total_count"), 0);
  // No row names stray.jpg, so deleting everything must leave it alone; any leftover photo or
  // thumbnail would appear in this list.
  EXPECT_EQ(folder_entries(lib.photos_dir), std::vector<std::string>{"stray.jpg"});
}

// A copy of a data folder keeps rows that name the original's files: the copy removes its own
// files of those names, and a file it has not got is left where the row says, in the original.
TEST(PhotoRemoval, ACopiedLibraryRemovesOnlyFilesInItsOwnFolder) {
  Library original(3);
  testing::FakeApp copied;
  const auto copy = copied.root() / "data";
  // The copy has to be in place before init_photo_database runs, so that the second app opens
  // these rows instead of creating an empty library.
  std::filesystem::copy(original.folder, copy, std::filesystem::copy_options::recursive);
  const auto answer =
      testing::call_and_wait(lib::invoke_handler, copied, "init_photo_database", json::object());
  ASSERT_TRUE(answer.resolved) << answer.rejection;
  // The copied rows still hold the original's full paths; only the file name is kept and looked up
  // in the copy's photos folder.
  const auto in_copy = [&](const std::string& path) {
    return copy / "photos" / std::filesystem::path(path).filename();
  };
  const auto ask = [&](std::string command, json args) {
    return testing::call_and_wait(lib::invoke_handler, copied, std::move(command), std::move(args));
  };

  EXPECT_TRUE(ask("delete_photo", {{"photoId", original.id(0)}}).resolved);
  EXPECT_FALSE(std::filesystem::exists(in_copy(original.file(0))));
  EXPECT_FALSE(std::filesystem::exists(in_copy(original.thumbnail(0))));

  // With the copy's own files gone, the row's paths lead only to the original's files, which must
  // be kept with a warning.
  std::filesystem::remove(in_copy(original.file(1)));
  std::filesystem::remove(in_copy(original.thumbnail(1)));
  const auto lines = captured_errors([&] {
    EXPECT_TRUE(ask("delete_photo", {{"photoId", original.id(1)}}).resolved);
  });
  EXPECT_EQ(lines, "Warning: Kept file " + original.file(1) +
                       " outside the photos folder\n"
                       "Warning: Kept thumbnail " +
                       original.thumbnail(1) + " outside the photos folder\n");

  const auto all = ask("delete_all_photos", json::object());
  ASSERT_TRUE(all.resolved);
  // Two of the three rows are already deleted, so one photo file is left to remove and count.
  EXPECT_EQ(all.value, 1);
  EXPECT_EQ(folder_entries(copy / "photos"), std::vector<std::string>{});
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(std::filesystem::exists(original.file(i))) << i;
    EXPECT_TRUE(std::filesystem::exists(original.thumbnail(i))) << i;
  }
  EXPECT_EQ(original.ok("get_all_photos").at("total_count"), 3);
}

// Reads one photo from a fresh listing. An unknown id records a failure and returns JSON null, on
// which a later at() throws.
nlohmann::ordered_json photo_of(CommandLibrary& lib, const std::string& id) {
  const auto list = lib.ok("get_all_photos");
  for (const auto& photo : list.at("photos")) {
    if (photo.at("id") == id) return photo;
  }
  ADD_FAILURE() << "no photo " << id;
  return {};
}

TEST(PrintRecords, ScoresAreReplacedOnlyWhenGiven) {
  Library lib(1);
  const std::string id = lib.id(0);
  struct Case {
    json request;
    json score;  // the stored score afterwards
  };
  // The cases run in order on one photo, so each expected score depends on those before it. After
  // -3 is stored, the array form with a null score leaves -3; 7 then replaces it, and the last
  // request without a score leaves 7. Zero is a real score, not an absent one.
  const std::vector<Case> cases = {
      {{{"photo_id", id}}, nullptr},
      {{{"photo_id", id}, {"score", nullptr}}, nullptr},
      {{{"photo_id", id}, {"score", 0}}, 0},
      {{{"photo_id", id}, {"score", -3}}, -3},
      {json::array({id, nullptr}), -3},
      {{{"photo_id", id}, {"score", 7}, {"extra", "ignored"}}, 7},
      {{{"photo_id", id}}, 7},
  };
  int count = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.dump());
    const auto before = core::UtcTime::now();
    EXPECT_EQ(lib.ok("record_print_operation", {{"request", c.request}}), nullptr);
    const auto photo = photo_of(lib, id);
    // Every accepted request counts as one print, with or without a score.
    EXPECT_EQ(photo.at("print_count"), ++count);
    EXPECT_EQ(photo.at("print_score"), c.score);
    const auto printed = core::parse_rfc3339(photo.at("last_print_time").get<std::string>());
    ASSERT_TRUE(printed);
    EXPECT_GE(*printed, before);
    EXPECT_TRUE(photo.at("last_selected_time").is_null());
  }
}

TEST(PrintRecords, BadRequestsAreRefusedBeforeTheLibrary) {
  Library lib(1);
  const std::string id = lib.id(0);
  // In turn: a fraction, a number one above the 32-bit maximum of 2147483647, a string, an array
  // without its second element and an object without photo_id. A null score is accepted in the
  // array form, but leaving the element out is not.
  for (const json& request :
       {json{{"photo_id", id}, {"score", 4.5}}, json{{"photo_id", id}, {"score", 2147483648}},
        json{{"photo_id", id}, {"score", "3"}}, json::array({id}), json{{"score", 1}}}) {
    SCOPED_TRACE(request.dump());
    const auto text = lib.rejected("record_print_operation", {{"request", request}});
    EXPECT_NE(text.find("PrintRecordRequest"), std::string::npos) << text;
  }
  EXPECT_EQ(photo_of(lib, id).at("print_count"), 0);
}

TEST(UsageRecords, UnknownIdsChangeNothingAndSucceed) {
  Library lib(1);
  EXPECT_EQ(lib.ok("record_print_operation", {{"request", {{"photo_id", "nobody"}, {"score", 1}}}}),
            nullptr);
  // Recording for an id that matches no row succeeds with null, and the listing must still equal
  // the snapshot.
  EXPECT_EQ(lib.ok("record_photo_selection", {{"photoId", "nobody"}}), nullptr);
  EXPECT_EQ(lib.ok("get_all_photos").at("photos"), lib.photos);
}

TEST(UsageRecords, SelectionSetsOnlyTheSelectionTime) {
  Library lib(1);
  const std::string id = lib.id(0);
  // Gives the photo a print count, score and print time first, so that a selection that disturbed
  // them would be noticed.
  lib.ok("record_print_operation", {{"request", {{"photo_id", id}, {"score", 5}}}});
  const auto printed = photo_of(lib, id);
  RawDb raw(lib.db_path);
  // A marker that the selection must overwrite; the later length check expects 19 characters, as
  // in 'YYYY-MM-DD HH:MM:SS'.
  raw.exec("UPDATE photos SET updated_at = 'old'");
  const auto before = core::UtcTime::now();
  EXPECT_EQ(lib.ok("record_photo_selection", {{"photoId", id}}), nullptr);
  auto selected = photo_of(lib, id);
  const auto when = core::parse_rfc3339(selected.at("last_selected_time").get<std::string>());
  ASSERT_TRUE(when);
  EXPECT_GE(*when, before);
  // Undoes the one change that is expected, so the comparison covers all other listed fields at
  // once.
  selected["last_selected_time"] = nullptr;
  EXPECT_EQ(selected, printed);
  EXPECT_EQ(raw.integer("SELECT length(updated_at) FROM photos"), 19);
  const auto stored = raw.rows("SELECT last_selected_time FROM photos")[0][0].get<std::string>();
  // The last six characters are the UTC offset, so the selection time is stored with one, unlike
  // the 19-character updated_at.
  EXPECT_EQ(stored.substr(stored.size() - 6), "+00:00");
}

}  // namespace
}  // namespace velmora::photo_db::test
