/*
 * Drives the frame size and mat board commands through a CommandLibrary and compares the JSON they
 * answer with literal values, so that number formatting, row order and error wording are pinned
 * together. A test builds its own library, takes ids from a creation answer or from find_named,
 * and feeds them to later updates and deletions. Two tests of refusals also open the database
 * through RawDb and dump the tables before and after a command, which shows that a failure left no
 * partial write. Positions and counts rest on the six seeded rows of a table, to which a test adds
 * its own.
 */
#include <gtest/gtest.h>

#include <regex>

#include "core/times.h"
#include "photo_db/support.h"

namespace velmora::photo_db::test {
namespace {

using nlohmann::json;
using OJson = nlohmann::ordered_json;

// Keeps the order of the list, so comparing the result with a vector checks the sorting as well as
// the content.
std::vector<std::string> names(const OJson& list) {
  std::vector<std::string> out;
  for (const auto& item : list) out.push_back(item.at("name"));
  return out;
}

// Answers a copy of the first item with that name.
OJson find_named(const OJson& list, const std::string& name) {
  for (const auto& item : list) {
    if (item.at("name") == name) return item;
  }
  // ADD_FAILURE does not stop the test. The null returned below makes a caller's at() throw, which
  // ends the test there instead of letting it go on with made-up values.
  ADD_FAILURE() << "nothing named " << name;
  return {};
}

// Runs the creation request of each case, calling `check` with the answer of every one that
// succeeded.
template <class Case>
void for_each_created(CommandLibrary& lib, const std::string& command,
                      const std::vector<Case>& cases,
                      const std::function<void(const Case&, const OJson&)>& check) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.dump());
    const auto created = lib.ok(command, {{"request", c.request}});
    // An answer that is not an object is passed over, so `check` can read its keys with at() and
    // the remaining cases still run.
    if (created.is_object()) check(c, created);
  }
}

TEST(FrameSizes, FreshLibraryListsSeededSizesInByteOrder) {
  CommandLibrary lib;
  // Read once the library is built and before the listing, so the time shown for a seeded row must
  // be no earlier than this moment.
  const auto before = core::UtcTime::now();
  const auto sizes = lib.ok("get_all_frame_sizes");
  EXPECT_EQ(names(sizes), (std::vector<std::string>{"11\u00d714\"", "16\u00d720\"", "4\u00d76\"",
                                                    "5\u00d77\"", "8.5\u00d711\"", "8\u00d710\""}));
  for (const auto& size : sizes) {
    EXPECT_EQ(size.at("is_custom"), false);
    const auto created = core::parse_rfc3339(size.at("created_at").get<std::string>());
    // Fatal, because the next line dereferences the parsed time.
    ASSERT_TRUE(created);
    EXPECT_GE(*created, before) << "a default row's timestamp text lists as now";
  }
  const auto letter = find_named(sizes, "8.5\u00d711\"");
  // dump() compares the written digits. The 32-bit value nearest 215.9 would print as 215.89999...
  // if it were widened to a double first, so this also pins that the number is written as a float.
  EXPECT_EQ(letter.at("width_mm").dump(), "215.9");
  EXPECT_EQ(letter.at("height_mm").dump(), "279.4");
  EXPECT_EQ(letter.at("description"), "Letter size");
}

// The product is taken in 32-bit floats. 25.4 is stored as about 25.3999996, so 36 inches come to
// 914.39996 mm; multiplying in double and rounding afterwards would give 914.4.
TEST(FrameSizes, CreationComputesMillimetresInFloat) {
  struct Case {
    json request;
    std::string json_sizes;  // width_inches, height_inches, width_mm, height_mm as written
  };
  // Whole numbers in a request come back with a decimal part, 8 as 8.0. The request named D has an
  // extra key, which the object form accepts and leaves without effect on the sizes.
  const std::vector<Case> cases = {
      {{{"name", "A"}, {"width_inches", 8}, {"height_inches", 10}, {"description", "d"}},
       "8.0,10.0,203.2,254.0"},
      {{{"name", "B"}, {"width_inches", 36}, {"height_inches", 0.1}, {"description", ""}},
       "36.0,0.1,914.39996,2.54"},
      {{{"name", "D"}, {"width_inches", 1}, {"height_inches", 2}, {"description", "x"}, {"k", 1}},
       "1.0,2.0,25.4,50.8"},
  };
  CommandLibrary lib;
  // Case is given explicitly because a lambda cannot be deduced against the std::function
  // parameter.
  for_each_created<Case>(lib, "create_frame_size", cases, [&](const Case& c, const OJson& created) {
    const auto sizes = [](const OJson& s) {
      return s.at("width_inches").dump() + "," + s.at("height_inches").dump() + "," +
             s.at("width_mm").dump() + "," + s.at("height_mm").dump();
    };
    EXPECT_EQ(sizes(created), c.json_sizes);
    EXPECT_EQ(created.at("is_custom"), true);
    // Checks the length and the characters only, not where the hyphens stand.
    EXPECT_TRUE(std::regex_match(created.at("id").get<std::string>(), std::regex("[0-9a-f-]{36}")));
    // The listing shows the same values, its creation time included.
    const auto listed = find_named(lib.ok("get_all_frame_sizes"), created.at("name"));
    // OJson keeps its keys in order and compares them in order, so the listing must have the same
    // keys in the same sequence, not just equal values.
    EXPECT_EQ(listed, created);
  });
}

// Custom rows form a second group after the seeded ones, sorted by bytes within it: 'A' is 0x41,
// 'Z' 0x5A and 'b' 0x62, so "Zed" precedes "b custom". They are created in another order, so
// insertion order would not pass.
TEST(FrameSizes, CustomSizesFollowSeededOnesByName) {
  CommandLibrary lib;
  for (const char* name : {"b custom", "Zed", "A custom"}) {
    lib.ok("create_frame_size",
           {{"request",
             {{"name", name}, {"width_inches", 1}, {"height_inches", 1}, {"description", ""}}}});
  }
  const auto listed = names(lib.ok("get_all_frame_sizes"));
  // The first six entries are the seeded sizes.
  EXPECT_EQ(std::vector<std::string>(listed.begin() + 6, listed.end()),
            (std::vector<std::string>{"A custom", "Zed", "b custom"}));
}

TEST(FrameSizes, RefusedRequestsAndNamesChangeNothing) {
  CommandLibrary lib;
  const auto before = lib.ok("get_all_frame_sizes");
  // The name is already held by a seeded size, so uniqueness spans seeded and custom rows.
  EXPECT_EQ(lib.rejected("create_frame_size", {{"request",
                                                {{"name", "4\u00d76\""},
                                                 {"width_inches", 1},
                                                 {"height_inches", 1},
                                                 {"description", ""}}}}),
            "Failed to create frame size: Database error: UNIQUE constraint failed: "
            "frame_sizes.name");
  // An array needs exactly the four fields: three elements are too few and five too many. The
  // object form is refused here for a width given as text, which is not converted to a number.
  for (const json& request :
       {json::array({"C", 1, 2}), json::array({"C", 1, 2, "d", 5}),
        json{{"name", "C"}, {"width_inches", "8"}, {"height_inches", 2}, {"description", ""}}}) {
    const auto text = lib.rejected("create_frame_size", {{"request", request}});
    // Only the name of the request type is pinned, not the rest of the message.
    EXPECT_NE(text.find("FrameSizeCreateRequest"), std::string::npos) << text;
  }
  EXPECT_EQ(lib.ok("get_all_frame_sizes").size(), before.size());
}

TEST(FrameSizes, UpdatesAndDeletions) {
  CommandLibrary lib;
  const auto custom = lib.ok(
      "create_frame_size",
      {{"request",
        {{"name", "Mine"}, {"width_inches", 2}, {"height_inches", 3}, {"description", ""}}}});
  const auto seeded = find_named(lib.ok("get_all_frame_sizes"), "8\u00d710\"");

  // The array form of an update is the id followed by name, width, height and description.
  const auto updated =
      lib.ok("update_frame_size",
             {{"request", json::array({custom.at("id"), "Mine too", 36, 4, "changed"})}});
  EXPECT_EQ(updated.at("name"), "Mine too");
  // The millimetres are worked out again from the new inches, with the same float rounding as at
  // creation.
  EXPECT_EQ(updated.at("width_mm").dump(), "914.39996");
  // An update keeps the creation time of a custom row. The seeded row below is different: its time
  // must be no earlier than `before`, which is read just ahead of its update.
  EXPECT_EQ(updated.at("created_at"), custom.at("created_at"));
  EXPECT_EQ(updated.at("is_custom"), true);

  const auto before = core::UtcTime::now();
  const auto reseeded = lib.ok("update_frame_size", {{"request",
                                                      {{"id", seeded.at("id")},
                                                       {"name", "Big"},
                                                       {"width_inches", 8},
                                                       {"height_inches", 10},
                                                       {"description", "d"}}}});
  // Editing a seeded row does not turn it into a custom one, and so it stays protected from
  // deletion.
  EXPECT_EQ(reseeded.at("is_custom"), false);
  EXPECT_EQ(reseeded.at("width_mm").dump(), "203.2");
  EXPECT_GE(*core::parse_rfc3339(reseeded.at("created_at").get<std::string>()), before);

  struct Case {
    std::string command;
    json args;
    std::string expected;
  };
  // By now the seeded row is called "Big", yet deleting it is still refused: the protection does
  // not depend on the row keeping its original name. An unknown id gives the same database error
  // for an update and for a deletion.
  const std::vector<Case> failures = {
      {"update_frame_size",
       {{"request",
         {{"id", "nobody"},
          {"name", "N"},
          {"width_inches", 1},
          {"height_inches", 1},
          {"description", ""}}}},
       "Failed to update frame size: Database error: Query returned no rows"},
      {"delete_frame_size",
       {{"id", "nobody"}},
       "Failed to delete frame size: Database error: Query returned no rows"},
      {"delete_frame_size",
       {{"id", seeded.at("id")}},
       "Failed to delete frame size: Invalid operation: Cannot delete default frame size"},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.args.dump());
    EXPECT_EQ(lib.rejected(c.command, c.args), c.expected);
  }
  // A successful deletion answers null.
  EXPECT_EQ(lib.ok("delete_frame_size", {{"id", custom.at("id")}}), nullptr);
  const auto left = names(lib.ok("get_all_frame_sizes"));
  EXPECT_EQ(std::count(left.begin(), left.end(), "Big"), 1);
  EXPECT_EQ(std::count(left.begin(), left.end(), "Mine too"), 0);
  // Six seeded rows and one custom row made seven; with the custom row gone six are left, "Big"
  // among them.
  EXPECT_EQ(left.size(), 6u);
  // The renamed default comes back under its own name at the next initialisation.
  lib.ok("init_photo_database");
  const auto again = lib.ok("get_all_frame_sizes");
  EXPECT_EQ(again.size(), 7u);
  EXPECT_EQ(find_named(again, "8\u00d710\"").at("description"), "Large portrait");
}

TEST(MatBoards, FreshLibraryListsSeededBoards) {
  CommandLibrary lib;
  const auto boards = lib.ok("get_all_mat_boards");
  EXPECT_EQ(names(boards),
            (std::vector<std::string>{"Beige", "Black", "Cream", "Gray", "Navy", "White"}));
  for (const auto& board : boards) {
    // Seeded widths list in ascending order, and whole numbers are written with a decimal part.
    EXPECT_EQ(board.at("available_widths").dump(), "[0.375,0.5,0.75,1.0,1.25,1.5,2.0]");
    EXPECT_EQ(board.at("thickness_mm").dump(), "1.5");
    EXPECT_EQ(board.at("is_custom"), false);
  }
  EXPECT_EQ(find_named(boards, "Black").at("color"), "#2c2c2c");
}

// Creation echoes the widths in the order of the request, while the listing sorts them: 2, 0.5, 1
// is answered as [2.0,0.5,1.0] and listed as [0.5,1.0,2.0]. Code that compares the two must allow
// for this.
TEST(MatBoards, CreationAnswersRequestOrderAndListsAscending) {
  struct Case {
    json request;
    std::string answered;  // thickness and widths as written in the answer
    std::string listed;
  };
  // "white" is accepted beside the seeded "White", so names are unique by exact case. The empty
  // list is written json::array(), since a bare {} would be null.
  const std::vector<Case> cases = {
      {{{"name", "white"},
        {"color", "#fff"},
        {"thickness_mm", 2},
        {"available_widths", {2, 0.5, 1}}},
       "2.0 [2.0,0.5,1.0]",
       "2.0 [0.5,1.0,2.0]"},
      {json::array({"Empty", "red", 1.25, json::array()}), "1.25 []", "1.25 []"},
  };
  CommandLibrary lib;
  for_each_created<Case>(lib, "create_mat_board", cases, [&](const Case& c, const OJson& created) {
    EXPECT_EQ(created.at("thickness_mm").dump() + " " + created.at("available_widths").dump(),
              c.answered);
    EXPECT_EQ(created.at("is_custom"), true);
    auto listed = find_named(lib.ok("get_all_mat_boards"), created.at("name"));
    EXPECT_EQ(listed.at("thickness_mm").dump() + " " + listed.at("available_widths").dump(),
              c.listed);
    EXPECT_EQ(listed.at("created_at"), created.at("created_at"));
  });
  const auto listed = names(lib.ok("get_all_mat_boards"));
  // Custom boards come after the six seeded ones, and 'E' sorts before 'w'.
  EXPECT_EQ(std::vector<std::string>(listed.begin() + 6, listed.end()),
            (std::vector<std::string>{"Empty", "white"}));
}

// The custom board "Mine" with the widths 1 and 2.
OJson create_custom_board(CommandLibrary& lib) {
  // The array form is name, colour, thickness and widths. Callers use the id in the answer to
  // address the board.
  return lib.ok("create_mat_board",
                {{"request", json::array({"Mine", "#123456", 1, json::array({1, 2})})}});
}

TEST(MatBoards, FailedCreationsAndUpdatesLeaveTheCatalogueAsItWas) {
  CommandLibrary lib;
  const auto board = create_custom_board(lib);
  RawDb raw(lib.db_path);
  // Dumps both tables whole, ids included, and ordered by id so that equal content gives equal
  // text. A board row left without its widths, or widths deleted and inserted again under new ids,
  // would show as a difference.
  const auto catalogue = [&] {
    return raw.rows("SELECT * FROM mat_boards ORDER BY id").dump() +
           raw.rows("SELECT * FROM mat_board_widths ORDER BY id").dump();
  };
  const std::string before = catalogue();
  const std::string twice =
      "Database error: UNIQUE constraint failed: mat_board_widths.mat_board_id, "
      "mat_board_widths.width_inches";
  struct Case {
    std::string command;
    json request;
    std::string expected;
  };
  // 0.1 and 0.100000001 are different doubles but the same 32-bit float, so the second insert
  // breaks the unique constraint. In that case and in the update with 0.5 twice, the failure comes
  // from the widths, so the change to the board itself must be undone as well. The unknown id is
  // tried with an empty list too, because no width would then be there to fail.
  const std::vector<Case> cases = {
      {"create_mat_board", json::array({"New", "#000", 1, {0.1, 0.100000001}}),
       "Failed to create mat board: " + twice},
      {"create_mat_board", json::array({"White", "#000", 1, {1}}),
       "Failed to create mat board: Database error: UNIQUE constraint failed: mat_boards.name"},
      {"update_mat_board", json::array({board.at("id"), "Renamed", "#000", 3, {0.5, 4, 0.5}}),
       "Failed to update mat board: " + twice},
      {"update_mat_board", json::array({board.at("id"), "Cream", "#000", 3, {0.5}}),
       "Failed to update mat board: Database error: UNIQUE constraint failed: mat_boards.name"},
      {"update_mat_board", json::array({"nobody", "N", "#000", 3, {0.5}}),
       "Failed to update mat board: Database error: Query returned no rows"},
      {"update_mat_board", json::array({"nobody", "N", "#000", 3, json::array()}),
       "Failed to update mat board: Database error: Query returned no rows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.dump());
    EXPECT_EQ(lib.rejected(c.command, {{"request", c.request}}), c.expected);
    // Compared after each case, so a leftover is reported under the request that caused it.
    EXPECT_EQ(catalogue(), before);
  }
  // One element too few, one too many, and a width given as text.
  for (const json& request :
       {json::array({"A", "#0", 1}), json::array({"A", "#0", 1, {1}, 5}),
        json{{"name", "A"}, {"color", "#0"}, {"thickness_mm", 1}, {"available_widths", {"1"}}}}) {
    const auto text = lib.rejected("create_mat_board", {{"request", request}});
    EXPECT_NE(text.find("MatBoardCreateRequest"), std::string::npos) << text;
  }
}

// A size beyond the 32-bit float range would be stored as infinity and listed as null; a frame
// side of 0 or below is no size; a text longer than a file name's would slow every listing.
TEST(Catalogue, SizesAndTextsOutOfRangeAreRefusedAndNothingChanges) {
  CommandLibrary lib;
  // Gives the update cases below a valid row to aim at; a refused update must leave it untouched.
  const auto frame = lib.ok("create_frame_size", {{"request", json::array({"F", 1, 1, ""})}});
  const auto board = create_custom_board(lib);
  RawDb raw(lib.db_path);
  // Covers the three catalogue tables, as the cases mix frame sizes and boards.
  const auto catalogue = [&] {
    return raw.rows("SELECT * FROM frame_sizes ORDER BY id").dump() +
           raw.rows("SELECT * FROM mat_boards ORDER BY id").dump() +
           raw.rows("SELECT * FROM mat_board_widths ORDER BY id").dump();
  };
  const std::string before = catalogue();
  const auto refusal = [](std::string action, std::string field) {
    return "Failed to " + action + ": Invalid operation: " + field +
           " must be a finite number within the 32-bit float range";
  };
  const auto not_above_zero = [](std::string action, std::string field) {
    return "Failed to " + action + ": Invalid operation: " + field + " must be above 0";
  };
  const auto too_long = [](std::string action, std::string field) {
    return "Failed to " + action + ": Invalid operation: " + field + " must be at most 255 bytes";
  };
  // One byte over the limit of 255.
  const std::string long_text(256, 'n');
  struct Case {
    std::string command;
    json request;
    std::string expected;
  };
  // The largest 32-bit float is about 3.4e38. 3e38 inches fit, but times 25.4 they are about
  // 7.6e39 mm and do not. -1e39 is both out of range and below zero and gets the range message, so
  // that check comes first. -0.0 counts as zero and is refused. One width out of range refuses the
  // whole board, even beside a valid one.
  const std::vector<Case> cases = {
      {"create_frame_size", json::array({"G", 1e308, 1, ""}),
       refusal("create frame size", "width_inches")},
      {"create_frame_size", json::array({"G", 1, -1e39, ""}),
       refusal("create frame size", "height_inches")},
      // Finite inches whose millimetres are not.
      {"create_frame_size", json::array({"G", 3e38, 1, ""}),
       refusal("create frame size", "width_inches")},
      {"update_frame_size", json::array({frame.at("id"), "F", 1, 1e39, ""}),
       refusal("update frame size", "height_inches")},
      {"create_mat_board", json::array({"M", "#000", -1e308, {1}}),
       refusal("create mat board", "thickness_mm")},
      {"create_mat_board", json::array({"M", "#000", 1, {1, 1e39}}),
       refusal("create mat board", "available_widths")},
      {"update_mat_board", json::array({board.at("id"), "Mine", "#000", 1e39, {1}}),
       refusal("update mat board", "thickness_mm")},
      {"update_mat_board", json::array({board.at("id"), "Mine", "#000", 1, {-1e300}}),
       refusal("update mat board", "available_widths")},
      {"create_frame_size", json::array({"G", 0, 1, ""}),
       not_above_zero("create frame size", "width_inches")},
      {"create_frame_size", json::array({"G", 1, -0.0, ""}),
       not_above_zero("create frame size", "height_inches")},
      {"create_frame_size", json::array({"G", -4, 6, ""}),
       not_above_zero("create frame size", "width_inches")},
      {"update_frame_size", json::array({frame.at("id"), "F", 5, -7, ""}),
       not_above_zero("update frame size", "height_inches")},
      {"create_frame_size", json::array({long_text, 1, 1, ""}),
       too_long("create frame size", "name")},
      {"update_frame_size", json::array({frame.at("id"), "F", 1, 1, long_text}),
       too_long("update frame size", "description")},
      {"create_mat_board", json::array({long_text, "#000", 1, {1}}),
       too_long("create mat board", "name")},
      {"update_mat_board", json::array({board.at("id"), "Mine", long_text, 1, {1}}),
       too_long("update mat board", "color")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.dump());
    EXPECT_EQ(lib.rejected(c.command, {{"request", c.request}}), c.expected);
    EXPECT_EQ(catalogue(), before);
  }
}

// An update replaces the whole set of widths, and deleting a board takes its widths with it.
TEST(MatBoards, UpdatesReplaceWidthsAndDeletionsCascade) {
  CommandLibrary lib;
  const auto board = create_custom_board(lib);
  RawDb raw(lib.db_path);
  // Reads the ids straight from the table, since the command answers show widths without their row
  // ids.
  const auto width_ids = [&](const std::string& board_id) {
    return raw.rows("SELECT id FROM mat_board_widths WHERE mat_board_id = '" + board_id + "'");
  };
  const auto old_ids = width_ids(board.at("id"));
  const auto updated =
      lib.ok("update_mat_board",
             {{"request", json::array({board.at("id"), "Mine", "#654321", 2.5, {2, 0.75, 1}})}});
  // Unlike a creation, an update answers the widths sorted: 2, 0.75, 1 come back as 0.75, 1, 2.
  EXPECT_EQ(updated.at("available_widths").dump(), "[0.75,1.0,2.0]");
  EXPECT_EQ(updated.at("color"), "#654321");
  EXPECT_EQ(updated.at("created_at"), board.at("created_at"));
  // The widths 1 and 2 are in the old list and in the new one, yet their rows have new ids: the
  // old rows are deleted and not matched up with the new values. Nothing may hold on to a width id
  // across an update.
  for (const auto& id : width_ids(board.at("id"))) {
    EXPECT_EQ(std::find(old_ids.begin(), old_ids.end(), id), old_ids.end());
  }

  const auto seeded = find_named(lib.ok("get_all_mat_boards"), "White");
  EXPECT_EQ(lib.rejected("delete_mat_board", {{"id", seeded.at("id")}}),
            "Failed to delete mat board: Invalid operation: Cannot delete default mat board");
  // The refused deletion took none of the seeded board's seven widths.
  EXPECT_EQ(width_ids(seeded.at("id")).size(), 7u);
  EXPECT_EQ(lib.rejected("delete_mat_board", {{"id", "nobody"}}),
            "Failed to delete mat board: Database error: Query returned no rows");
  // A seeded board can be renamed and emptied of widths, and it keeps its seeded standing.
  const auto renamed =
      lib.ok("update_mat_board",
             {{"request", json::array({seeded.at("id"), "Snow", "#fefefe", 1.5, json::array()})}});
  EXPECT_EQ(renamed.at("is_custom"), false);
  EXPECT_EQ(renamed.at("available_widths"), json::array());

  EXPECT_EQ(lib.ok("delete_mat_board", {{"id", board.at("id")}}), nullptr);
  // Asks the table itself, because orphaned width rows would not show in a listing of boards.
  EXPECT_TRUE(width_ids(board.at("id")).empty());
  lib.ok("init_photo_database");
  const auto boards = lib.ok("get_all_mat_boards");
  // Initialisation finds no "White" and seeds it again with its seven widths, while the renamed
  // "Snow" stays beside it as a seeded board.
  EXPECT_EQ(find_named(boards, "White").at("available_widths").size(), 7u);
  EXPECT_EQ(find_named(boards, "Snow").at("is_custom"), false);
}

}  // namespace
}  // namespace velmora::photo_db::test
