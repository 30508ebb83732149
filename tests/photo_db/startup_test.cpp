#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "app/command_table.h"
#include "core/base64.h"
#include "photo_db/state.h"
#include "photo_db/support.h"

namespace velmora::photo_db::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::Answer;
using testing::FakeApp;

Answer call(FakeApp& app, std::string command, json args = json::object()) {
  return testing::call_and_wait(lib::invoke_handler, app, std::move(command), std::move(args));
}

// Makes the folder refuse new files. Root writes through permission bits, so as root the probe
// file's name is taken by a folder instead: the probe's write fails as on a read-only folder
// although everything else in it stays writable.
void make_unwritable(const fs::path& folder) {
  if (::geteuid() != 0) {
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  } else {
    fs::create_directory(folder / ".test_write");
  }
}

void make_writable(const fs::path& folder) {
  fs::permissions(folder, fs::perms::owner_all);
  std::error_code ignored;
  fs::remove(folder / ".test_write", ignored);
}

// Every regular file under the folder, by its path relative to it.
std::set<std::string> files_under(const fs::path& folder) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), folder).string());
  }
  return files;
}

// A library of three photos as an earlier run left it, and a copy of its database from when it
// held only the first photo.
struct EarlierRun {
  EarlierRun() {
    EXPECT_TRUE(call(app, "init_photo_database").resolved);
    for (int i = 0; i < 3; ++i) {
      if (i == 1) fs::copy_file(folder / "photos.db", app.root() / "backup.db");
      const auto png = core::base64::encode(solid_image(".png", 8, 8, {10.0 * i, 2, 3}));
      const auto added = call(app, "upload_photo",
                              {{"request", json::array({std::to_string(i) + ".png", png, "png"})}});
      EXPECT_TRUE(added.resolved) << added.rejection;
    }
  }
  // Puts this library's folder (its database and photos) at `place`.
  void copy_to(const fs::path& place) const {
    fs::create_directories(place);
    fs::copy(folder, place, fs::copy_options::recursive);
  }
  FakeApp app;
  fs::path folder = app.root() / "data";
};

TEST(LibraryStartup, EveryPhotoFileStaysAndTheStartSaysWhatHappened) {
  const EarlierRun earlier;
  struct Case {
    std::string label;
    std::function<void(const fs::path& root)> prepare;
    std::string library;  // the folder, under the root, that holds photos.db after the start
    std::string answer;   // the reply's text, or the start of the refusal; {} stands for the folder
    bool refused = false;
    int listed = 0;
  };
  const std::string unlisted = "The photos folder {}/photos holds ";
  const std::vector<Case> cases = {
      {"database removed",
       [&](const fs::path& root) {
         earlier.copy_to(root / "data");
         fs::remove(root / "data" / "photos.db");
       },
       "data",
       unlisted + "3 photo files that the library does not list; they were left where "
                  "they are.",
       false, 0},
      {"database emptied",
       [&](const fs::path& root) {
         earlier.copy_to(root / "data");
         fs::resize_file(root / "data" / "photos.db", 0);
       },
       "data",
       unlisted + "3 photo files that the library does not list; they were left where "
                  "they are.",
       false, 0},
      {"older database restored",
       [&](const fs::path& root) {
         earlier.copy_to(root / "data");
         fs::copy_file(earlier.app.root() / "backup.db", root / "data" / "photos.db",
                       fs::copy_options::overwrite_existing);
       },
       "data",
       unlisted + "2 photo files that the library does not list; they were left where "
                  "they are.",
       false, 1},
      {"data folder read-only, library in it",
       [&](const fs::path& root) {
         earlier.copy_to(root / "data");
         make_unwritable(root / "data");
       },
       "data", "Failed to open the photo library in {}: ", true, 0},
      {"data folder read-only, no library yet",
       [&](const fs::path& root) {
         fs::create_directories(root / "data");
         make_unwritable(root / "data");
       },
       "", "Failed to create the photo library in {}: ", true, 0},
      {"library in the cache folder from an earlier fall-back",
       [&](const fs::path& root) { earlier.copy_to(root / "cache"); }, "cache", "", false, 3},
      {"copied library", [&](const fs::path& root) { earlier.copy_to(root / "data"); }, "data", "",
       false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FakeApp app;
    c.prepare(app.root());
    const auto before = files_under(app.root());
    ::testing::internal::CaptureStdout();
    const auto answer = call(app, "init_photo_database");
    const std::string printed = ::testing::internal::GetCapturedStdout();
    for (const auto& folder : {"data", "config", "cache"}) {
      if (fs::is_directory(app.root() / folder)) make_writable(app.root() / folder);
    }

    const auto after = files_under(app.root());
    for (const auto& file : before) EXPECT_TRUE(after.contains(file)) << file << " is gone";
    for (const auto& folder : {"data", "config", "cache", "cache/logs"}) {
      EXPECT_EQ(fs::exists(app.root() / folder / "photos.db"), folder == c.library) << folder;
    }
    const auto library = c.library.empty() ? app.root() / "data" : app.root() / c.library;
    std::string expected = c.answer;
    if (const auto at = expected.find("{}"); at != std::string::npos) {
      expected.replace(at, 2, library.string());
    }
    if (c.refused) {
      EXPECT_TRUE(answer.rejection.starts_with(expected)) << answer.rejection;
      EXPECT_GT(answer.rejection.size(), expected.size()) << "the cause is missing";
      EXPECT_EQ(app.state().get<PhotoDbState>(), nullptr);
      continue;
    }
    ASSERT_TRUE(answer.resolved) << answer.rejection;
    if (expected.empty()) {
      EXPECT_EQ(answer.value, nullptr);
    } else {
      EXPECT_EQ(answer.value, expected);
      EXPECT_NE(printed.find(expected + "\n"), std::string::npos) << printed;
    }
    EXPECT_EQ(call(app, "get_all_photos").value.at("total_count"), c.listed);
    // The notice is the registering start's: a repeated start in the same run says nothing.
    EXPECT_EQ(call(app, "init_photo_database").value, nullptr);
  }
}

// The pending record is written before the first stored file: an addition that cannot record
// itself writes nothing, and one that completes leaves no record behind.
TEST(LibraryStartup, AnAdditionRecordsItselfBeforeItsFiles) {
  CommandLibrary lib;
  const auto png = core::base64::encode(solid_image(".png", 8, 8, {1, 2, 3}));
  const json request = {{"request", json::array({"a.png", png, "png"})}};
  write_text(lib.folder / "photos.db-pending", "a file where the record's folder belongs");
  EXPECT_EQ(lib.rejected("upload_photo", request),
            "Failed to upload photo: IO error: Not a directory (error code 20)");
  EXPECT_EQ(folder_entries(lib.photos_dir), std::vector<std::string>{});
  fs::remove(lib.folder / "photos.db-pending");
  lib.ok("upload_photo", request);
  EXPECT_EQ(folder_entries(lib.photos_dir).size(), 2u);
  EXPECT_EQ(folder_entries(lib.folder / "photos.db-pending"), std::vector<std::string>{});
}

}  // namespace
}  // namespace velmora::photo_db::test
