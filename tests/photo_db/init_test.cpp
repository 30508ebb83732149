#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "app/command_table.h"
#include "core/base64.h"
#include "core/times.h"
#include "photo_db/state.h"
#include "photo_db/support.h"
#include "shell/rejections.h"

namespace velmora::photo_db::test {
namespace {

using nlohmann::json;
using testing::Answer;
using testing::FakeApp;

Answer call(FakeApp& app, std::string command, json args = json::object()) {
  return testing::call_and_wait(lib::invoke_handler, app, std::move(command), std::move(args));
}

const std::vector<std::string> LIBRARY_COMMANDS = {
    "get_all_photos",      "debug_photo_paths",      "check_thumbnail_file",
    "upload_photo",        "import_photo_from_path", "delete_photo",
    "delete_all_photos",   "record_photo_selection", "record_print_operation",
    "get_all_frame_sizes", "create_frame_size",      "update_frame_size",
    "delete_frame_size",   "get_all_mat_boards",     "create_mat_board",
    "update_mat_board",    "delete_mat_board"};

TEST(LibraryInit, EveryLibraryCommandWaitsForTheLibrary) {
  FakeApp app;
  // Each command's JSON arguments, so that only the missing state is refused.
  const std::map<std::string, json> args = {
      {"check_thumbnail_file", {{"thumbnailPath", "/x"}}},
      {"upload_photo", {{"request", json::array({"a", "", "png"})}}},
      {"import_photo_from_path", {{"filePath", "/x"}}},
      {"delete_photo", {{"photoId", "x"}}},
      {"record_photo_selection", {{"photoId", "x"}}},
      {"record_print_operation", {{"request", {{"photo_id", "x"}}}}},
      {"create_frame_size", {{"request", json::array({"a", 1, 1, ""})}}},
      {"update_frame_size", {{"request", json::array({"i", "a", 1, 1, ""})}}},
      {"delete_frame_size", {{"id", "x"}}},
      {"create_mat_board", {{"request", json::array({"a", "c", 1, json::array()})}}},
      {"update_mat_board", {{"request", json::array({"i", "a", "c", 1, json::array()})}}},
      {"delete_mat_board", {{"id", "x"}}},
  };
  for (const auto& command : LIBRARY_COMMANDS) {
    SCOPED_TRACE(command);
    const auto found = args.find(command);
    const auto answer = call(app, command, found == args.end() ? json::object() : found->second);
    EXPECT_FALSE(answer.resolved);
    EXPECT_EQ(answer.rejection, shell::rejections::state_not_registered(command, "PhotoDbState"));
  }
  // The JSON argument is read first: a missing one is refused for itself.
  EXPECT_EQ(call(app, "delete_photo").rejection,
            shell::rejections::missing_key("delete_photo", "photoId"));
  EXPECT_FALSE(std::filesystem::exists(app.root() / "data"));
  ASSERT_TRUE(call(app, "init_photo_database").resolved);
  EXPECT_TRUE(call(app, "get_all_photos", {{"ignored", 1}}).resolved);
}

TEST(LibraryInit, FreshProfileGetsTheLibraryInTheDataFolder) {
  FakeApp app;
  std::filesystem::create_directories(app.root() / "data");
  write_text(app.root() / "data" / ".test_write", "leftover");
  ::testing::internal::CaptureStdout();
  const auto answer = call(app, "init_photo_database");
  const std::string printed = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(answer.resolved) << answer.rejection;
  EXPECT_EQ(answer.value, nullptr);
  const auto folder = app.root() / "data";
  EXPECT_EQ(printed, "Initializing photo database at: " + (folder / "photos.db").string() +
                         "\nPhotos directory: " + (folder / "photos").string() +
                         "\nPhoto database initialized successfully\n");
  EXPECT_EQ(folder_entries(folder), (std::vector<std::string>{"photos", "photos.db"}));
  EXPECT_NE(app.state().get<PhotoDbState>(), nullptr);
}

// The library stays where it lives: a folder that holds photos.db wins over the order of the
// folders, and an unwritable folder is refused rather than passed over for the next one.
TEST(LibraryInit, ChoosesTheFolderThatHoldsTheLibraryElseTheDataFolder) {
  struct Case {
    std::string label;
    std::vector<std::string> blocked;      // made files, so they cannot be folders
    std::vector<std::string> libraries;    // folders holding a photos.db already
    std::vector<std::string> probe_fails;  // folders whose probe file cannot be written
    std::vector<shell::Folder> unresolvable;
    std::string chosen;  // relative to the root; empty: refused with the error below
    std::string error;   // its beginning, "{}" standing for the root
  };
  const std::vector<Case> cases = {
      {"fresh profile", {}, {}, {}, {}, "data", ""},
      {"a library in the configuration folder", {}, {"config"}, {}, {}, "config", ""},
      {"the first folder holding one wins", {}, {"cache", "config"}, {}, {}, "config", ""},
      {"a library in the log folder", {"data"}, {"cache/logs"}, {}, {}, "cache/logs", ""},
      {"data folder cannot be created",
       {"data"},
       {},
       {},
       {},
       "",
       "Failed to create the photo library in {}/data: Not a directory (error code 20)"},
      {"data folder not writable",
       {},
       {},
       {"data"},
       {},
       "",
       "Failed to create the photo library in {}/data: Is a directory (error code 21)"},
      {"the library's folder not writable",
       {},
       {"cache"},
       {"cache"},
       {},
       "",
       "Failed to open the photo library in {}/cache: Is a directory (error code 21)"},
      {"data unresolvable and no library elsewhere",
       {},
       {},
       {},
       {shell::Folder::Data},
       "",
       "Failed to find writable app data directory. Last error: unknown path"},
      {"data unresolvable, a library in the cache folder",
       {},
       {"cache"},
       {},
       {shell::Folder::Data},
       "cache",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FakeApp app;
    for (const auto& name : c.blocked) write_text(app.root() / name, "x");
    for (const auto& name : c.libraries) {
      std::filesystem::create_directories(app.root() / name);
      write_text(app.root() / name / "photos.db", "");
    }
    // Root writes through permission bits: a folder in the probe file's place makes the probe's
    // write fail as it fails in a read-only folder.
    for (const auto& name : c.probe_fails) {
      std::filesystem::create_directories(app.root() / name / ".test_write");
    }
    for (const auto folder : c.unresolvable) app.unresolvable(folder);
    const auto answer = call(app, "init_photo_database");
    if (c.chosen.empty()) {
      std::string expected = c.error;
      if (const auto at = expected.find("{}"); at != std::string::npos) {
        expected.replace(at, 2, app.root().string());
      }
      EXPECT_EQ(answer.rejection, expected);
      EXPECT_EQ(app.state().get<PhotoDbState>(), nullptr);
      for (const auto* folder : {"data", "config", "cache", "cache/logs"}) {
        if (std::ranges::find(c.libraries, folder) != c.libraries.end()) continue;
        EXPECT_FALSE(std::filesystem::exists(app.root() / folder / "photos.db")) << folder;
      }
      continue;
    }
    ASSERT_TRUE(answer.resolved) << answer.rejection;
    EXPECT_NE(std::filesystem::file_size(app.root() / c.chosen / "photos.db"), 0u);
    EXPECT_FALSE(std::filesystem::exists(app.root() / c.chosen / ".test_write"));
  }
}

TEST(LibraryInit, FailuresRegisterNothing) {
  struct Case {
    std::string label;
    std::string blocker;  // a file where the library expects something else
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"photos is a file", "photos",
       "Failed to create photos directory: Not a directory (error code 20)"},
      {"photos.db is not a database", "photos.db",
       "Failed to initialize photo database: Database error: file is not a database"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FakeApp app;
    std::filesystem::create_directories(app.root() / "data");
    write_text(app.root() / "data" / c.blocker, std::string(4096, 'x'));
    EXPECT_EQ(call(app, "init_photo_database").rejection, c.expected);
    EXPECT_EQ(app.state().get<PhotoDbState>(), nullptr);
    EXPECT_FALSE(call(app, "get_all_photos").resolved);
  }
}

TEST(LibraryInit, RepeatedInitKeepsTheFirstLibrary) {
  CommandLibrary lib;
  const auto first = lib.app.state().get<PhotoDbState>();
  lib.ok("create_frame_size", {{"request", json::array({"Mine", 1, 1, ""})}});
  EXPECT_EQ(lib.ok("init_photo_database"), nullptr);
  EXPECT_EQ(lib.app.state().get<PhotoDbState>(), first);
  EXPECT_EQ(lib.ok("get_all_frame_sizes").size(), 7u);
}

// What a crash between an addition's files and its row leaves behind is removed when the library
// is next registered, known by the identifier the addition recorded as pending; a file of the
// library's naming that no row names and no pending addition explains stays, and is told about.
TEST(LibraryInit, RegistrationSweepsOnlyWhatAnAdditionCutShortLeft) {
  FakeApp before_crash;
  ASSERT_TRUE(call(before_crash, "init_photo_database").resolved);
  const auto png = core::base64::encode(solid_image(".png", 8, 8, {1, 2, 3}));
  const auto kept =
      call(before_crash, "upload_photo", {{"request", json::array({"a.png", png, "png"})}});
  ASSERT_TRUE(kept.resolved) << kept.rejection;
  const auto folder = before_crash.root() / "data";
  const auto photos = folder / "photos";
  const std::string cut = "0f8fad5b-d9cb-469f-a165-70867728950e";
  const std::string lost = "1f8fad5b-d9cb-469f-a165-70867728950e";  // its row is gone
  std::filesystem::create_directory(folder / "photos.db-pending");
  for (const auto& id : {cut, std::string("not-an-id")})
    write_text(folder / "photos.db-pending" / id, "");
  const std::vector<std::string> cut_short = {cut + ".jpg", "thum_" + cut + ".jpg"};
  const std::vector<std::string> others = {
      lost + ".webp",
      "thum_" + lost + ".jpg",
      "holiday.jpg",
      cut + ".txt",
      cut + ".jpeg",                               // never a stored extension
      "0F8FAD5B-D9CB-469F-A165-70867728950E.jpg",  // upper case
      "0f8fad5b-d9cb-169f-a165-70867728950e.jpg",  // version 1
      "thum_" + cut + ".png",
      cut,  // no extension
  };
  for (const auto& name : cut_short) write_text(photos / name, "partial");
  for (const auto& name : others) write_text(photos / name, "user's");
  std::filesystem::create_directory(photos / (cut + ".gif"));

  // A repeated start in the same run sweeps nothing: an addition may be between its files and
  // its row.
  EXPECT_EQ(call(before_crash, "init_photo_database").value, nullptr);
  EXPECT_TRUE(std::filesystem::exists(photos / cut_short[0]));

  const auto start_from_copy = [&](bool without_database) {
    auto app = std::make_unique<FakeApp>();
    std::filesystem::copy(folder, app->root() / "data", std::filesystem::copy_options::recursive);
    if (without_database) std::filesystem::remove(app->root() / "data" / "photos.db");
    return app;
  };
  const auto notice = [](const FakeApp& app, std::string files) {
    return "The photos folder " + (app.root() / "data" / "photos").string() + " holds " + files +
           " that the library does not list; they were left where they are.";
  };
  auto names = others;
  for (const char* key : {"file_path", "thumbnail_path"}) {
    names.push_back(std::filesystem::path(kept.value.at(key).get<std::string>()).filename());
  }
  names.push_back(cut + ".gif");

  const auto after_crash = start_from_copy(false);
  EXPECT_EQ(call(*after_crash, "init_photo_database").value, notice(*after_crash, "1 photo file"));
  auto expected = names;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder_entries(after_crash->root() / "data" / "photos"), expected);
  EXPECT_FALSE(std::filesystem::exists(after_crash->root() / "data" / "photos.db-pending"));
  EXPECT_EQ(call(*after_crash, "get_all_photos").value.at("total_count"), 1);

  // Without its database the library cannot tell a cut-short addition from a lost row: it
  // removes nothing, and forgets the pending record so that no later start acts on it.
  const auto database_lost = start_from_copy(true);
  EXPECT_EQ(call(*database_lost, "init_photo_database").value,
            notice(*database_lost, "3 photo files"));
  for (const auto& name : cut_short) names.push_back(name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(folder_entries(database_lost->root() / "data" / "photos"), names);
  EXPECT_FALSE(std::filesystem::exists(database_lost->root() / "data" / "photos.db-pending"));
}

TEST(LibraryLock, ImportsQueueInOrderAndNothingOverlaps) {
  CommandLibrary lib;
  const auto source = lib.app.root() / "source.png";
  write_file(source, solid_image(".png", 300, 200, {1, 2, 3}));
  const auto state = lib.app.state().get<PhotoDbState>();
  auto held = state->library.try_lock();
  ASSERT_TRUE(held);

  // Each call queues on the held lock before the next one is made.
  std::vector<std::future<Answer>> answers;
  const auto start = [&](std::string command, json args) {
    auto pending = testing::make_call(std::move(command), std::move(args));
    answers.push_back(std::move(pending.answer));
    const auto queued = state->library.waiting() + 1;
    shell::deliver_call(lib::invoke_handler, lib.app, std::move(pending.call));
    while (state->library.waiting() < queued) std::this_thread::yield();
  };
  start("import_photo_from_path", {{"filePath", source.string()}});
  start("upload_photo",
        {{"request", json::array({"b.png", core::base64::encode(read_file(source)), "png"})}});
  start("get_all_photos", json::object());
  start("import_photo_from_path", {{"filePath", source.string()}});
  for (auto& answer : answers) {
    EXPECT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  }
  held.reset();

  std::vector<Answer> done;
  for (auto& answer : answers) done.push_back(answer.get());
  for (const auto& answer : done) ASSERT_TRUE(answer.resolved) << answer.rejection;
  const auto& first = done[0].value;
  const auto& second = done[1].value;
  const auto& last = done[3].value;
  EXPECT_NE(first.at("id"), second.at("id"));
  const auto uploaded = [](const nlohmann::ordered_json& photo) {
    return *core::parse_rfc3339(photo.at("upload_time").get<std::string>());
  };
  EXPECT_LT(uploaded(first), uploaded(second));
  EXPECT_LT(uploaded(second), uploaded(last));
  // The listing ran between the second and the last addition.
  const auto& listed = done[2].value.at("photos");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].at("id"), second.at("id"));
  EXPECT_EQ(listed[1].at("id"), first.at("id"));
}

}  // namespace
}  // namespace velmora::photo_db::test
