/*
 * Creates the tables and indexes and fills in the default frame sizes and mat boards. init_tables
 * runs the schema first, because the seeding queries need the tables, then seeds frame sizes and
 * mat boards in turn, stopping at the first error. It can run again on a filled database: the
 * schema statements skip what exists, and the seeding skips names already present.
 */
#include <array>
#include <string_view>

#include "core/uuid.h"
#include "photo_db/database.h"

namespace velmora::photo_db {
namespace {

constexpr std::array<std::string_view, 14> SCHEMA = {
    "PRAGMA foreign_keys = ON",
    R"(CREATE TABLE IF NOT EXISTS photos (
        id TEXT PRIMARY KEY,
        original_name TEXT NOT NULL,
        file_path TEXT NOT NULL UNIQUE,
        thumbnail_path TEXT NOT NULL UNIQUE,
        file_size INTEGER NOT NULL,
        upload_time TEXT NOT NULL,
        last_selected_time TEXT,
        print_count INTEGER DEFAULT 0,
        last_print_time TEXT,
        print_score INTEGER,
        width INTEGER,
        height INTEGER,
        format TEXT NOT NULL,
        created_at TEXT DEFAULT CURRENT_TIMESTAMP,
        updated_at TEXT DEFAULT CURRENT_TIMESTAMP
    ))",
    "CREATE INDEX IF NOT EXISTS idx_photos_upload_time ON photos(upload_time)",
    "CREATE INDEX IF NOT EXISTS idx_photos_last_selected ON photos(last_selected_time)",
    "CREATE INDEX IF NOT EXISTS idx_photos_print_count ON photos(print_count)",
    R"(CREATE TABLE IF NOT EXISTS frame_sizes (
        id TEXT PRIMARY KEY,
        name TEXT NOT NULL UNIQUE,
        width_inches REAL NOT NULL,
        height_inches REAL NOT NULL,
        width_mm REAL NOT NULL,
        height_mm REAL NOT NULL,
        description TEXT NOT NULL,
        is_custom BOOLEAN DEFAULT 0,
        created_at TEXT DEFAULT CURRENT_TIMESTAMP,
        updated_at TEXT DEFAULT CURRENT_TIMESTAMP
    ))",
    R"(CREATE TABLE IF NOT EXISTS mat_boards (
        id TEXT PRIMARY KEY,
        name TEXT NOT NULL UNIQUE,
        color TEXT NOT NULL,
        thickness_mm REAL NOT NULL,
        is_custom BOOLEAN DEFAULT 0,
        created_at TEXT DEFAULT CURRENT_TIMESTAMP,
        updated_at TEXT DEFAULT CURRENT_TIMESTAMP
    ))",
    R"(CREATE TABLE IF NOT EXISTS mat_board_widths (
        id TEXT PRIMARY KEY,
        mat_board_id TEXT NOT NULL,
        width_inches REAL NOT NULL,
        created_at TEXT DEFAULT CURRENT_TIMESTAMP,
        FOREIGN KEY (mat_board_id) REFERENCES mat_boards(id) ON DELETE CASCADE,
        UNIQUE(mat_board_id, width_inches)
    ))",
    "CREATE INDEX IF NOT EXISTS idx_frame_sizes_name ON frame_sizes(name)",
    "CREATE INDEX IF NOT EXISTS idx_frame_sizes_is_custom ON frame_sizes(is_custom)",
    "CREATE INDEX IF NOT EXISTS idx_mat_boards_name ON mat_boards(name)",
    "CREATE INDEX IF NOT EXISTS idx_mat_boards_is_custom ON mat_boards(is_custom)",
    "CREATE INDEX IF NOT EXISTS idx_mat_board_widths_mat_board_id ON "
    "mat_board_widths(mat_board_id)",
    "CREATE INDEX IF NOT EXISTS idx_mat_board_widths_width ON mat_board_widths(width_inches)",
};

// Both units are stored, so they must agree at 25.4 mm to the inch: 8.5 inches is 215.9 mm.
struct SeedFrameSize {
  std::string_view name;
  double width_inches, height_inches, width_mm, height_mm;
  std::string_view description;
};

// Names: width, U+00D7 MULTIPLICATION SIGN, height, and a double quote standing for inches.
constexpr std::array<SeedFrameSize, 6> SEED_FRAME_SIZES = {{
    {"4\u00d76\"", 4, 6, 101.6, 152.4, "Standard photo size"},
    {"5\u00d77\"", 5, 7, 127, 177.8, "Popular portrait size"},
    {"8\u00d710\"", 8, 10, 203.2, 254, "Large portrait"},
    {"8.5\u00d711\"", 8.5, 11, 215.9, 279.4, "Letter size"},
    {"11\u00d714\"", 11, 14, 279.4, 355.6, "Large frame"},
    {"16\u00d720\"", 16, 20, 406.4, 508, "Extra large frame"},
}};

struct SeedMatBoard {
  std::string_view name;
  std::string_view color;
};

// The name decides whether a board is already there. Renaming an entry here adds a second board
// beside the old one in an existing database.
constexpr std::array<SeedMatBoard, 6> SEED_MAT_BOARDS = {{
    {"White", "#ffffff"},
    {"Cream", "#f5f5dc"},
    {"Black", "#2c2c2c"},
    {"Gray", "#808080"},
    {"Beige", "#f5deb3"},
    {"Navy", "#000080"},
}};

constexpr double DEFAULT_MAT_THICKNESS_MM = 1.5;
// Widths in inches, each given to every newly seeded board: on an empty database six boards and
// seven widths make 42 rows. They must differ, since a board and width pair is UNIQUE.
constexpr std::array<double, 7> SEED_MAT_WIDTHS = {0.375, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0};

// Whether a row of that name exists; a count that fails counts as absent.
bool name_present(Connection& conn, std::string_view table_query, std::string_view name) {
  bool present = false;
  const auto counted = conn.query(
      table_query,
      [&](const Statement& row) -> DbStatus {
        // COUNT(*) gives exactly one row, so this runs once.
        present = row.column_int64(0) > 0;
        return {};
      },
      name);
  // After a failed count the caller goes on to its INSERT, where the UNIQUE name still refuses a
  // duplicate and the error is reported.
  return counted.ok() && present;
}

}  // namespace

DbStatus PhotoDatabase::init_tables() {
  for (const auto statement : SCHEMA) {
    if (auto done = conn_.run(statement); !done) return done;
  }
  if (auto seeded = seed_default_frame_sizes(); !seeded) return seeded;
  return seed_default_mat_boards();
}

// Matches by name alone, so a row whose sizes were edited keeps its values, while a default that
// was deleted or renamed is inserted again on the next run.
DbStatus PhotoDatabase::seed_default_frame_sizes() {
  for (const auto& seed : SEED_FRAME_SIZES) {
    if (name_present(conn_, "SELECT COUNT(*) FROM frame_sizes WHERE name = ?", seed.name)) {
      continue;
    }
    auto inserted = conn_.run(
        "INSERT INTO frame_sizes (id, name, width_inches, height_inches, width_mm, height_mm, "
        "description, is_custom) VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
        core::new_uuid_v4(), seed.name, seed.width_inches, seed.height_inches, seed.width_mm,
        seed.height_mm, seed.description);
    if (!inserted) return inserted;
  }
  return {};
}

// A board already present is skipped together with its widths, so a width taken off it is not put
// back.
DbStatus PhotoDatabase::seed_default_mat_boards() {
  for (const auto& seed : SEED_MAT_BOARDS) {
    if (name_present(conn_, "SELECT COUNT(*) FROM mat_boards WHERE name = ?", seed.name)) {
      continue;
    }
    // Kept in a variable because the width rows refer to it; the board row must go in first to
    // satisfy their foreign key.
    const std::string board_id = core::new_uuid_v4();
    auto inserted = conn_.run(
        "INSERT INTO mat_boards (id, name, color, thickness_mm, is_custom) VALUES (?, ?, ?, ?, 0)",
        board_id, seed.name, seed.color, DEFAULT_MAT_THICKNESS_MM);
    if (!inserted) return inserted;
    for (const double width : SEED_MAT_WIDTHS) {
      inserted = conn_.run(
          "INSERT INTO mat_board_widths (id, mat_board_id, width_inches) VALUES (?, ?, ?)",
          core::new_uuid_v4(), board_id, width);
      if (!inserted) return inserted;
    }
  }
  return {};
}

}  // namespace velmora::photo_db
