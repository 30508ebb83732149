/*
 * Opens libraries directly through PhotoDatabase and checks the resulting SQLite file: its tables,
 * indexes and seed rows, what a repeated open leaves alone or adds back, and the error texts of
 * failed opens and broken constraints. The content checks open and close the library in a short
 * block and then look at the file through RawDb. That order matters, because SQLite creates a
 * missing file when RawDb opens it, and the library would then no longer be doing a first open.
 */
#include <gtest/gtest.h>

#include "photo_db/support.h"

namespace velmora::photo_db::test {
namespace {

using nlohmann::json;

// Dumps the four tables into one JSON object. Sorting by id gives a fixed row order, so two dumps
// are equal exactly when the contents are.
json whole_library(RawDb& raw) {
  json all;
  for (const char* table : {"photos", "frame_sizes", "mat_boards", "mat_board_widths"}) {
    all[table] = raw.rows(std::string("SELECT * FROM ") + table + " ORDER BY id");
  }
  return all;
}

TEST(LibrarySchema, FirstOpenCreatesTablesIndexesAndSeedRows) {
  // Neither the database nor the photos folder is prepared here; open() has to create both.
  DirectLibrary lib;
  { auto db = lib.open(); }
  EXPECT_TRUE(std::filesystem::is_directory(lib.photos_dir));
  RawDb raw(lib.db_path);
  EXPECT_EQ(raw.rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
            json::parse(R"([["frame_sizes"],["mat_board_widths"],["mat_boards"],["photos"]])"));
  // The indexes SQLite makes by itself for UNIQUE and PRIMARY KEY have no SQL text, so this
  // condition leaves only those created by a statement.
  EXPECT_EQ(raw.rows("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND sql IS "
                     "NOT NULL ORDER BY name"),
            json::parse(R"([
              ["idx_frame_sizes_is_custom", "frame_sizes"], ["idx_frame_sizes_name", "frame_sizes"],
              ["idx_mat_board_widths_mat_board_id", "mat_board_widths"],
              ["idx_mat_board_widths_width", "mat_board_widths"],
              ["idx_mat_boards_is_custom", "mat_boards"], ["idx_mat_boards_name", "mat_boards"],
              ["idx_photos_last_selected", "photos"], ["idx_photos_print_count", "photos"],
              ["idx_photos_upload_time", "photos"]])"));
  // Ordering by rowid checks the seeding order as well. Millimetres are inches times 25.4, for
  // example 8.5 * 25.4 = 215.9, and the numbers must match exactly.
  EXPECT_EQ(raw.rows("SELECT name, width_inches, height_inches, width_mm, height_mm, description, "
                     "is_custom FROM frame_sizes ORDER BY rowid"),
            json::parse(R"([
              ["4\u00d76\"", 4.0, 6.0, 101.6, 152.4, "Standard photo size", 0],
              ["5\u00d77\"", 5.0, 7.0, 127.0, 177.8, "Popular portrait size", 0],
              ["8\u00d710\"", 8.0, 10.0, 203.2, 254.0, "Large portrait", 0],
              ["8.5\u00d711\"", 8.5, 11.0, 215.9, 279.4, "Letter size", 0],
              ["11\u00d714\"", 11.0, 14.0, 279.4, 355.6, "Large frame", 0],
              ["16\u00d720\"", 16.0, 20.0, 406.4, 508.0, "Extra large frame", 0]])"));
  // Checks the stored bytes: the multiplication sign must be the two UTF-8 bytes C3 97, not a
  // plain letter x.
  EXPECT_EQ(raw.rows("SELECT hex(name) FROM frame_sizes ORDER BY rowid LIMIT 1"),
            json::parse(R"([["34C3973622"]])"));
  EXPECT_EQ(raw.rows("SELECT name, color, thickness_mm, is_custom FROM mat_boards ORDER BY rowid"),
            json::parse(R"([["White", "#ffffff", 1.5, 0], ["Cream", "#f5f5dc", 1.5, 0],
              ["Black", "#2c2c2c", 1.5, 0], ["Gray", "#808080", 1.5, 0],
              ["Beige", "#f5deb3", 1.5, 0], ["Navy", "#000080", 1.5, 0]])"));
  // Six boards with seven widths each.
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM mat_board_widths"), 42);
  // The frame spans the whole partition, so each row carries its board's full width list. DISTINCT
  // then folds them into a single row only if all boards have the same widths in the same order.
  EXPECT_EQ(raw.rows("SELECT DISTINCT group_concat(width_inches) OVER (PARTITION BY mat_board_id "
                     "ORDER BY rowid ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING) "
                     "FROM mat_board_widths"),
            json::parse(R"([["0.375,0.5,0.75,1.0,1.25,1.5,2.0"]])"));
  // The column defaults: SQLite's own timestamp text, without offset.
  EXPECT_EQ(
      raw.integer("SELECT COUNT(*) FROM frame_sizes WHERE created_at GLOB "
                  "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'"
                  " AND updated_at = created_at"),
      6);
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM mat_boards WHERE length(created_at) = 19"), 6);
}

TEST(LibrarySchema, SecondOpenWritesNothing) {
  DirectLibrary lib;
  { auto db = lib.open(); }
  RawDb raw(lib.db_path);
  const json before = whole_library(raw);
  // The value has meaning only within one connection, so both readings must come from `raw`.
  const auto changes_before = raw.integer("PRAGMA data_version");
  { auto db = lib.open(); }
  EXPECT_EQ(whole_library(raw), before);
  // data_version moves when another connection commits a change.
  EXPECT_EQ(raw.integer("PRAGMA data_version"), changes_before);
}

TEST(LibrarySchema, DefaultRowsMissingByNameAreSeededAgain) {
  DirectLibrary lib;
  { auto db = lib.open(); }
  RawDb raw(lib.db_path);
  raw.exec("UPDATE frame_sizes SET name = 'Renamed' WHERE name = '5\u00d77\"'");
  raw.exec("UPDATE mat_boards SET name = 'Pearl' WHERE name = 'Cream'");
  // A default board that exists by name keeps whatever widths it has.
  raw.exec(
      "DELETE FROM mat_board_widths WHERE mat_board_id = (SELECT id FROM mat_boards WHERE "
      "name = 'Navy') AND width_inches > 1");
  { auto db = lib.open(); }
  // Six defaults plus the one seeded again; the renamed row is neither removed nor changed back.
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM frame_sizes"), 7);
  EXPECT_EQ(raw.rows("SELECT width_inches, height_inches, width_mm, description FROM frame_sizes "
                     "WHERE name = '5\u00d77\"'"),
            json::parse(R"([[5.0, 7.0, 127.0, "Popular portrait size"]])"));
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM frame_sizes WHERE name = 'Renamed'"), 1);
  // A board that is seeded again gets its full set of seven widths.
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM mat_board_widths WHERE mat_board_id = (SELECT id "
                        "FROM mat_boards WHERE name = 'Cream')"),
            7);
  // Navy lost 1.25, 1.5 and 2.0 and keeps 0.375, 0.5, 0.75 and 1.0: its name was found, so its
  // widths were not filled up.
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM mat_board_widths WHERE mat_board_id = (SELECT id "
                        "FROM mat_boards WHERE name = 'Navy')"),
            4);
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM mat_boards"), 7);
}

TEST(LibrarySchema, OpenFailuresAreDatabaseOrIoErrors) {
  struct Case {
    std::string_view label;
    // Runs on a library that has not been opened yet, to put the obstacle in place.
    std::function<void(const DirectLibrary&)> prepare;
    // Only the start of the error text; the rest is left open, as for the folder case, whose
    // expected text ends in a colon.
    std::string expected;
  };
  // 4096 bytes of 'x' lack the header of an SQLite file, so SQLite rejects the content. Error code
  // 20 is ENOTDIR: the photos path exists but is a plain file.
  const std::vector<Case> cases = {
      {"not a database",
       [](const DirectLibrary& lib) { write_text(lib.db_path, std::string(4096, 'x')); },
       "Database error: file is not a database"},
      {"database path is a folder",
       [](const DirectLibrary& lib) { std::filesystem::create_directories(lib.db_path); },
       "Database error: unable to open database file: "},
      {"photos folder is a file", [](const DirectLibrary& lib) { write_text(lib.photos_dir, "x"); },
       "IO error: Not a directory (error code 20)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    DirectLibrary lib;
    c.prepare(lib);
    auto db = PhotoDatabase::open(lib.db_path, lib.photos_dir);
    ASSERT_FALSE(db);
    EXPECT_EQ(db.error().display().substr(0, c.expected.size()), c.expected);
  }
}

TEST(LibrarySchema, ConstraintFailuresCarrySqliteMessages) {
  DirectLibrary lib;
  auto db = lib.open();
  // This name is among the seeded frame sizes, so the first open has already taken it.
  auto taken = db.create_frame_size({"8\u00d710\"", 1, 1, ""});
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().display(), "Database error: UNIQUE constraint failed: frame_sizes.name");
  // The width list is empty, so only the board's name can cause the failure.
  auto board = db.create_mat_board({"White", "#fff", 1, {}});
  ASSERT_FALSE(board);
  EXPECT_EQ(board.error().display(), "Database error: UNIQUE constraint failed: mat_boards.name");
  // An unknown board is found missing before any of its widths is written.
  auto orphan = db.update_mat_board({"no-such-board", "x", "#000", 1, {1}});
  ASSERT_FALSE(orphan);
  EXPECT_EQ(orphan.error().display(), "Database error: Query returned no rows");
  // The name is new, so the insert gets as far as the widths, where the second 0.5 repeats the
  // pair of board and width.
  auto twice = db.create_mat_board({"Twice", "#000", 1, {0.5f, 0.5f}});
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().display(),
            "Database error: UNIQUE constraint failed: mat_board_widths.mat_board_id, "
            "mat_board_widths.width_inches");
}

}  // namespace
}  // namespace velmora::photo_db::test
