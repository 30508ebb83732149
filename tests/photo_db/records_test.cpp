/*
 * Puts rows straight into the photos table with raw SQL and checks how they come back: as typed
 * lists, as single photos, as JSON text and as command answers. Writing the rows by hand lets the
 * tests store values of the wrong type, odd time texts and integers at their limits. Tests on a
 * DirectLibrary call the database methods and see their errors as they are, while tests on a
 * CommandLibrary go through the commands and see the final JSON or rejection. Both reach the rows
 * through the same database path that the raw connection writes to.
 */
#include <gtest/gtest.h>

#include "core/json_write.h"
#include "core/times.h"
#include "photo_db/support.h"

namespace velmora::photo_db::test {
namespace {

using nlohmann::json;

// A photos row written directly, with the given upload time text and optional columns.
void insert_photo(RawDb& raw, const std::string& id, const std::string& upload_time,
                  const std::string& extra_columns = "", const std::string& extra_values = "") {
  // The arguments are pasted into the SQL unescaped, so an id or time must hold no single quote.
  // Extra columns and extra values must each begin with a comma and match in number. Each row has
  // a file_size of 10, which the expected totals build on.
  raw.exec(
      "INSERT INTO photos (id, original_name, file_path, thumbnail_path, file_size, "
      "upload_time, format" +
      extra_columns + ") VALUES ('" + id + "', 'n-" + id + "', '/f/" + id + "', '/t/" + id +
      "', 10, '" + upload_time + "', 'jpg'" + extra_values + ")");
}

TEST(PhotoRecords, EmptyLibraryListsNothing) {
  CommandLibrary lib;
  // An empty library still gives all three keys, with zeros for the totals rather than null.
  EXPECT_EQ(lib.ok("get_all_photos").dump(), R"({"photos":[],"total_count":0,"total_size":0})");
  EXPECT_EQ(lib.ok("debug_photo_paths").dump(), "[]");
}

TEST(PhotoRecords, StoredTimesListInTheJsonForm) {
  struct Case {
    std::string stored;
    std::string listed;  // empty: the moment of the listing
  };
  // An offset is folded into UTC, so 10:20:30+02:00 lists as 08:20:30Z. Fractions list with three,
  // six or nine digits, so .5 becomes .500. A space in place of the T makes the text unreadable as
  // a time, just as plain words do.
  const std::vector<Case> cases = {
      {"2024-05-01T10:20:30.5+00:00", "2024-05-01T10:20:30.500Z"},
      {"2024-05-01T10:20:30+02:00", "2024-05-01T08:20:30Z"},
      {"2024-05-01T10:20:30.123456789+00:00", "2024-05-01T10:20:30.123456789Z"},
      {"2024-05-01T10:20:30.123456+00:00", "2024-05-01T10:20:30.123456Z"},
      {"2024-05-01 10:20:30", ""},
      {"not a time", ""},
  };
  DirectLibrary lib;
  auto db = lib.open();
  RawDb raw(lib.db_path);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    insert_photo(raw, "p" + std::to_string(i), cases[i].stored);
  }
  // These two clock readings bracket the first listing, so a time filled in for an unreadable text
  // must fall between them.
  const auto before = core::UtcTime::now();
  auto first = db.get_all_photos();
  const auto after = core::UtcTime::now();
  ASSERT_TRUE(first) << first.error().display();
  auto second = db.get_all_photos();
  ASSERT_TRUE(second);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string id = "p" + std::to_string(i);
    // Rows are found by id because the listing is sorted and does not keep the order of insertion.
    const auto& listed = *std::find_if(first->photos.begin(), first->photos.end(),
                                       [&](const Photo& p) { return p.id == id; });
    SCOPED_TRACE(cases[i].stored);
    if (cases[i].listed.empty()) {
      EXPECT_GE(listed.upload_time, before);
      EXPECT_LE(listed.upload_time, after);
      const auto& again = *std::find_if(second->photos.begin(), second->photos.end(),
                                        [&](const Photo& p) { return p.id == id; });
      EXPECT_GT(again.upload_time, listed.upload_time);
    } else {
      EXPECT_EQ(core::format_json_time(listed.upload_time), cases[i].listed);
    }
  }
}

TEST(PhotoRecords, ListingOrdersByStoredTextNewestFirst) {
  DirectLibrary lib;
  auto db = lib.open();
  RawDb raw(lib.db_path);
  insert_photo(raw, "a", "2024-05-01T10:20:30+00:00");
  insert_photo(raw, "b", "2024-05-01T10:20:30.250+00:00");
  insert_photo(raw, "c", "2023-01-01 00:00:00");  // lists as now, sorts by its text
  insert_photo(raw, "d", "2024-06-01T00:00:00+00:00");
  auto list = db.get_all_photos();
  ASSERT_TRUE(list);
  std::vector<std::string> ids;
  for (const auto& photo : list->photos) ids.push_back(photo.id);
  // The sort compares characters, not moments. In b and a the texts part after "10:20:30", where
  // "." sorts above "+", so b counts as newer. Row c comes last by its 2023 text although its
  // listed time is the present.
  EXPECT_EQ(ids, (std::vector<std::string>{"d", "b", "a", "c"}));
  EXPECT_EQ(list->total_count, 4);
  // Four rows of 10 bytes each.
  EXPECT_EQ(list->total_size, 40);
}

TEST(PhotoRecords, PhotoJsonHasAllKeysInOrder) {
  CommandLibrary lib;
  RawDb raw(lib.db_path);
  insert_photo(raw, "plain", "2024-05-01T10:20:30+00:00");
  insert_photo(raw, "used", "2024-05-01T10:20:31+00:00",
               ", last_selected_time, print_count, last_print_time, print_score, width, height",
               ", '2024-05-02T00:00:00+00:00', 3, '2024-05-03T00:00:00.5+00:00', -2, 40, 30");
  const auto list = lib.ok("get_all_photos");
  // The row "used" comes first because it was uploaded one second later. Optional columns left out
  // of the insert still appear as null keys, but print_count appears as 0.
  EXPECT_EQ(
      list.dump(),
      R"({"photos":[)"
      R"({"id":"used","original_name":"n-used","file_path":"/f/used","thumbnail_path":"/t/used",)"
      R"("file_size":10,"upload_time":"2024-05-01T10:20:31Z",)"
      R"("last_selected_time":"2024-05-02T00:00:00Z","print_count":3,)"
      R"("last_print_time":"2024-05-03T00:00:00.500Z","print_score":-2,"width":40,)"
      R"("height":30,"format":"jpg"},)"
      R"({"id":"plain","original_name":"n-plain","file_path":"/f/plain",)"
      R"("thumbnail_path":"/t/plain","file_size":10,"upload_time":"2024-05-01T10:20:30Z",)"
      R"("last_selected_time":null,"print_count":0,"last_print_time":null,)"
      R"("print_score":null,"width":null,"height":null,"format":"jpg"}],)"
      R"("total_count":2,"total_size":20})");
}

TEST(PhotoRecords, RowsOfTheWrongTypeFailTheWholeListing) {
  struct Case {
    std::string assignment;  // applied to the second of two rows
    std::string expected;
  };
  // SQLite keeps a value that does not fit the column's declared type, which is how text or a
  // fraction can sit in an integer column. 2147483648 is one past the largest 32-bit integer. The
  // cast relabels raw bytes as text without checking them, and the byte ff cannot occur in UTF-8.
  const std::vector<Case> cases = {
      {"print_count = NULL", "Database error: column `print_count` holds NULL, expected INTEGER"},
      {"print_count = 2147483648",
       "Database error: column `print_count` holds 2147483648, outside the 32-bit integer range"},
      {"width = 'wide'", "Database error: column `width` holds TEXT, expected INTEGER"},
      {"file_size = 1.5", "Database error: column `file_size` holds REAL, expected INTEGER"},
      {"original_name = x'41'", "Database error: column `original_name` holds BLOB, expected TEXT"},
      {"format = CAST(x'ff41' AS TEXT)", "Database error: column `format` is not valid UTF-8"},
      {"last_print_time = x'00'",
       "Database error: column `last_print_time` holds BLOB, expected TEXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.assignment);
    DirectLibrary lib;
    auto db = lib.open();
    RawDb raw(lib.db_path);
    insert_photo(raw, "good", "2024-05-01T10:20:30+00:00");
    insert_photo(raw, "bad", "2024-05-01T10:20:31+00:00");
    // Only one row is spoiled, so the failures below show that a sound row beside it does not
    // rescue the listing.
    raw.exec("UPDATE photos SET " + c.assignment + " WHERE id = 'bad'");
    auto list = db.get_all_photos();
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error().display(), c.expected);
    // Reading the single row and building the JSON text must refuse the value with the same
    // message as the typed listing.
    auto one = db.get_photo_by_id("bad");
    ASSERT_FALSE(one);
    EXPECT_EQ(one.error().display(), c.expected);
    auto text = db.get_all_photos_json();
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().display(), c.expected);
  }
}

// Rows with every kind of text a name or path may hold, NULL and set optional columns, times with
// fractions and offsets, and integers at their limits.
void insert_tricky_photos(RawDb& raw) {
  // Each entry is an SQL expression, not a finished string: char(34) is a double quote, char(92) a
  // backslash, and the low codes are control characters. char(0) checks that text does not end at
  // an embedded NUL, and char(128247) needs four bytes in UTF-8. The last name puts its quote far
  // beyond the first eight bytes.
  const std::string names[] = {
      "''",
      "'say ' || char(34) || 'cheese' || char(34)",
      "'C:' || char(92) || 'Photos' || char(92) || 'IMG_1.JPG'",
      "'controls ' || char(1) || char(8) || char(9) || char(10) || char(12) || char(13) || "
      "char(27) || char(31) || char(127) || ' end'",
      "'nul' || char(0) || 'inside'",
      "'caf' || char(233) || ' ' || char(20889) || char(30495) || ' ' || char(128247) || "
      "char(8232)",
      "'a very long name, much longer than the eight bytes read at once, ' || char(34)",
  };
  // These fill the last selection, print count, last print, score, width and height, in that
  // order. The first set has 0 for print_count because NULL there fails the listing. The second
  // uses both ends of the 32-bit range.
  const std::string optional_values[] = {
      "NULL, 0, NULL, NULL, NULL, NULL",
      "'2024-05-02T00:00:00.123456789+02:00', 2147483647, '2024-05-03T00:00:00.5-01:30', "
      "-2147483648, 6000, 4000",
  };
  // Even rows take the NULL set and odd rows the filled one. The index becomes the last digit of
  // the seconds, so row 3 gets 10:20:33.25, and this holds for at most ten names. The format is
  // borrowed from three names further on, wrapping round: row 5 takes name 1. The size
  // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly.
  for (std::size_t i = 0; i < std::size(names); ++i) {
    const std::string id = "p" + std::to_string(i);
    raw.exec(
        "INSERT INTO photos (id, original_name, file_path, thumbnail_path, file_size, "
        "upload_time, last_selected_time, print_count, last_print_time, print_score, width, "
        "height, format) VALUES ('" +
        id + "', " + names[i] + ", '/f/' || " + names[i] + ", '/t/' || " + names[i] + ", " +
        (i == 0 ? "9007199254740993" : std::to_string(i * 1000)) + ", '2024-05-01T10:20:3" +
        std::to_string(i) + ".25+00:00', " + optional_values[i % 2] + ", " +
        names[(i + 3) % std::size(names)] + ")");
  }
}

TEST(PhotoRecords, ListingTextIsTheTreesTextByteForByte) {
  CommandLibrary lib;
  auto db = PhotoDatabase::open(lib.db_path, lib.photos_dir);
  ASSERT_TRUE(db) << db.error().display();
  // The reference text takes the long way, from typed photos through a JSON tree to text, and is
  // built anew from the current rows at each call.
  const auto tree_text = [&] {
    auto list = db->get_all_photos();
    EXPECT_TRUE(list) << list.error().display();
    return core::json_write::to_text(core::json_write::write(*list));
  };

  // The empty library is compared first, before any row exists.
  EXPECT_EQ(lib.call("get_all_photos").json_text, tree_text());
  RawDb raw(lib.db_path);
  insert_tricky_photos(raw);
  const std::string expected = tree_text();
  // Equality alone would also pass if both sides lost the escapes, so the reference itself is
  // checked for them.
  EXPECT_NE(expected.find(R"(say \"cheese\")"), std::string::npos);
  EXPECT_NE(expected.find(R"(nul\u0000inside)"), std::string::npos);
  const auto answer = lib.call("get_all_photos");
  ASSERT_TRUE(answer.resolved) << answer.rejection;
  EXPECT_EQ(answer.json_text, expected);
  // Again, into the memory the last listing took.
  EXPECT_EQ(lib.call("get_all_photos").json_text, expected);
  auto direct = db->get_all_photos_json();
  ASSERT_TRUE(direct);
  EXPECT_EQ(direct->text, expected);
}

TEST(PhotoRecords, FailedListingIsRejectedWithTheCommandsPrefix) {
  CommandLibrary lib;
  RawDb raw(lib.db_path);
  insert_photo(raw, "bad", "2024-05-01T10:20:31+00:00");
  raw.exec("UPDATE photos SET width = 'wide'");
  // The command puts its own words before the database message, which stays unchanged after them.
  EXPECT_EQ(lib.rejected("get_all_photos"),
            "Failed to get photos: Database error: column `width` holds TEXT, expected INTEGER");
}

TEST(PhotoRecords, NullWidthListsAsNullAndUnknownIdHasNoRows) {
  DirectLibrary lib;
  auto db = lib.open();
  RawDb raw(lib.db_path);
  insert_photo(raw, "x", "2024-05-01T10:20:30+00:00", ", width", ", NULL");
  auto photo = db.get_photo_by_id("x");
  ASSERT_TRUE(photo);
  // NULL is a legal width and reads as no value, unlike in print_count. An unknown id, by
  // contrast, is an error and not an empty result.
  EXPECT_FALSE(photo->width.has_value());
  auto missing = db.get_photo_by_id("nobody");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(), "Database error: Query returned no rows");
}

TEST(PhotoRecords, DiagnosticCommandsReportTheStoredFiles) {
  CommandLibrary lib;
  // This path is never written to, so it stands for a thumbnail missing from the disk, while the
  // photo file beside it exists with 512 bytes.
  const auto thumb = lib.app.root() / "thumb.jpg";
  const auto file = lib.app.root() / "file.jpg";
  write_file(file, Bytes(512, 7));
  RawDb raw(lib.db_path);
  raw.exec(
      "INSERT INTO photos (id, original_name, file_path, thumbnail_path, file_size, "
      "upload_time, format) VALUES ('a', 'holiday.jpg', '" +
      file.string() + "', '" + thumb.string() + "', 512, '2024-01-01T00:00:00+00:00', 'jpg')");
  EXPECT_EQ(lib.ok("debug_photo_paths"),
            json::array({"Photo: holiday.jpg, thumbnail: " + thumb.string() +
                         " (exists: false), file: " + file.string() + " (exists: true)"}));

  struct Case {
    std::filesystem::path path;
    bool exists;
    std::string line;
  };
  // A folder counts as existing too. Its empty line means that the metadata part is not compared,
  // since a folder's size depends on the file system.
  const std::vector<Case> cases = {
      {thumb, false, "file does not exist"},
      {file, true, "size: 512 bytes"},
      {lib.app.root(), true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ::testing::internal::CaptureStdout();
    const auto answer = lib.ok("check_thumbnail_file", {{"thumbnailPath", c.path.string()}});
    // The capture ends before the checks, so output from a failing check does not land in the
    // captured text.
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(answer, c.exists);
    const std::string start = "Thumbnail check - path: " + c.path.string() +
                              ", exists: " + (c.exists ? "true" : "false") + ", metadata: ";
    // Comparing only the beginning covers the folder case as well; the whole output is compared
    // below when the case gives a line.
    EXPECT_EQ(printed.substr(0, start.size()), start);
    if (!c.line.empty()) {
      EXPECT_EQ(printed, start + c.line + "\n");
    }
  }
}

}  // namespace
}  // namespace velmora::photo_db::test
