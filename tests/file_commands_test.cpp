/*
 * Sends file, dialog, URL and debug-info commands to invoke_handler with JSON arguments and checks
 * what they answer, often down to the exact text. A test first prepares real files under
 * app.root() or sets fields of its FakeApp, because these decide what the command will find, and
 * then makes its calls. No app is shared between tests. Calls go through call, which waits for the
 * answer, except where dialogs are held open and futures collect the answers later.
 */
#include "app/file_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/utsname.h>

#include <cerrno>
#include <fstream>
#include <future>
#include <thread>

#include "app/command_table.h"
#include "core/fs_error.h"
#include "shell/delivery.h"
#include "support/fake_app.h"
#include "support/hostile_paths.h"

namespace velmora::lib {
namespace {

using nlohmann::json;
using testing::FakeApp;
namespace fs = std::filesystem;

// Waits for the answer, so side effects can be checked on the next line; a call whose answer is
// being held back would block here.
testing::Answer call(FakeApp& app, const std::string& command, json args = json::object()) {
  return testing::call_and_wait(invoke_handler, app, command, std::move(args));
}

// The temporary stream closes at the end of the statement, so the bytes are written out before the
// return. Opening truncates an older file but does not create a missing parent folder.
void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
}

// Nanoseconds count forward from the second even before 1970, so {-1, 999999999} is one nanosecond
// before the epoch.
void set_mtime(const fs::path& path, long seconds, long nanos) {
  const timespec times[2] = {{seconds, nanos}, {seconds, nanos}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(ReadFileAsBase64, AnswersTheWholeFileInStandardBase64) {
  FakeApp app;
  // The explicit length 4 keeps the zero byte and the one after it, where the bare literal would
  // end early. The + and / expected there tell the standard alphabet from the URL-safe one.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"f", "Zg=="},
      {"hello", "aGVsbG8="},
      {std::string("\xfb\xff\x00\xfe", 4), "+/8A/g=="},
  };
  for (const auto& [bytes, expected] : cases) {
    const auto path = app.root() / "file.bin";
    write_file(path, bytes);
    const auto answer = call(app, "read_file_as_base64", {{"filePath", path.string()}});
    EXPECT_TRUE(answer.resolved) << answer.rejection;
    EXPECT_EQ(answer.value, expected);
  }
}

// The path is echoed unresolved: a relative one stays relative, and an empty one leaves nothing
// between the prefix and the colon.
TEST(ReadFileAsBase64, FailureNamesThePathAsGiven) {
  FakeApp app;
  const std::vector<std::pair<std::string, int>> cases = {
      {"no/such/photo.jpg", ENOENT},
      {app.root().string(), EISDIR},
      {"", ENOENT},
  };
  for (const auto& [path, error] : cases) {
    const auto answer = call(app, "read_file_as_base64", {{"filePath", path}});
    EXPECT_FALSE(answer.resolved);
    EXPECT_EQ(answer.rejection, "Failed to read file " + path + ": " + core::errno_text(error));
  }
  const auto missing = call(app, "read_file_as_base64", {{"path", "x"}});
  EXPECT_NE(missing.rejection.find("filePath"), std::string::npos) << missing.rejection;
}

// Each is refused at once, without blocking or filling memory, and the next call is answered.
TEST(ReadFileAsBase64, RefusesWhatIsNotARegularFileOfBoundedSize) {
  FakeApp app;
  const auto fine = app.root() / "fine.bin";
  write_file(fine, "hello");
  for (const auto& hostile : testing::hostile_paths(app.root())) {
    SCOPED_TRACE(hostile.what);
    const auto answer = call(app, "read_file_as_base64", {{"filePath", hostile.path}});
    EXPECT_FALSE(answer.resolved);
    EXPECT_EQ(answer.rejection, "Failed to read file " + hostile.path + ": " + hostile.cause);
    EXPECT_EQ(call(app, "read_file_as_base64", {{"filePath", fine.string()}}).value, "aGVsbG8=");
  }
}

// Paths that the read command refuses still resolve here. The expected flag is computed from the
// path itself: true without a NUL, false with one.
TEST(GetFileMetadata, SpecialFilesAnswerTheirMetadataAndAPathWithANulNone) {
  FakeApp app;
  for (const auto& hostile : testing::hostile_paths(app.root())) {
    SCOPED_TRACE(hostile.what);
    const auto answer = call(app, "get_file_metadata", {{"filePath", hostile.path}});
    ASSERT_TRUE(answer.resolved);
    // The text before the NUL names a real file, which must not be what is described.
    EXPECT_EQ(answer.value.at("exists"), hostile.path.find('\0') == std::string::npos);
  }
}

TEST(GetFileMetadata, AnswersSizeExistenceAndMillisecondsInKeyOrder) {
  FakeApp app;
  const auto path = app.root() / "photo.jpg";
  write_file(path, "12345");
  struct Case {
    long seconds;
    long nanos;
    std::uint64_t millis;
  };
  // Milliseconds are cut off, not rounded: 123999999 ns gives 123, not 124. Times before the epoch
  // answer 0, even one nanosecond before it.
  for (const auto& c : {Case{1700000000, 123999999, 1700000000123}, Case{0, 0, 0},
                        Case{-86400, 500000000, 0}, Case{-1, 999999999, 0}}) {
    set_mtime(path, c.seconds, c.nanos);
    const auto answer = call(app, "get_file_metadata", {{"filePath", path.string()}});
    ASSERT_TRUE(answer.resolved);
    // Comparing the dumped text makes key order count. A plain nlohmann::json would sort its keys
    // and put "exists" first.
    EXPECT_EQ(answer.value.dump(),
              nlohmann::ordered_json(
                  {{"modified_time_ms", c.millis}, {"size_bytes", 5}, {"exists", true}})
                  .dump());
  }
}

// A missing path resolves instead of being rejected. Time 0 alone does not mean missing, since a
// file dated before 1970 answers it too; "exists" tells them apart.
TEST(GetFileMetadata, MissingPathIsZeroZeroFalse) {
  FakeApp app;
  for (const std::string& path :
       std::vector<std::string>{"missing.jpg", (app.root() / "none").string(), ""}) {
    const auto answer = call(app, "get_file_metadata", {{"filePath", path}});
    ASSERT_TRUE(answer.resolved);
    EXPECT_EQ(answer.value.dump(), R"({"modified_time_ms":0,"size_bytes":0,"exists":false})");
  }
}

TEST(FilePickers, PhotoDialogAnswersAnArrayAndIccDialogATextOrNull) {
  FakeApp app;
  EXPECT_EQ(call(app, "select_photo_files").value, json::array());
  EXPECT_EQ(call(app, "select_icc_file").value, nullptr);
  // The byte \xff is not valid UTF-8, and nlohmann's dump throws on such text by default, so the
  // answer carries U+FFFD (EF BF BD) in its place.
  app.next_picked_files = {"/p/IMG_0001.JPG", "/p/b c.png", "/p/\xff.jpg"};
  EXPECT_EQ(call(app, "select_photo_files").value,
            json::array({"/p/IMG_0001.JPG", "/p/b c.png", "/p/\xEF\xBF\xBD.jpg"}));
  app.next_picked_files = {"/profiles/printer.icc"};
  EXPECT_EQ(call(app, "select_icc_file").value, "/profiles/printer.icc");

  const auto filters = app.dialog_filters();
  // One entry per dialog opened above, cancelled ones included, in call order: photo, ICC, photo,
  // ICC.
  ASSERT_EQ(filters.size(), 4u);
  EXPECT_EQ(filters[0].name, "Images");
  EXPECT_EQ(filters[0].extensions,
            (std::vector<std::string>{"jpg", "jpeg", "png", "bmp", "gif", "webp", "tif", "tiff"}));
  EXPECT_EQ(filters[1].name, "ICC Profile");
  EXPECT_EQ(filters[1].extensions, (std::vector<std::string>{"icc", "icm"}));
}

// An open dialog holds no worker: more dialogs than there are workers stay open while commands
// that run on the workers still answer, and each dialog answers its own call when it closes.
TEST(FilePickers, OpenDialogsHoldNoWorker) {
  FakeApp app;
  app.hold_dialogs = true;
  // hardware_concurrency may return 0, hence the floor of 1. With 4 threads this makes 9 dialogs.
  const std::size_t dialogs = 2 * std::max(1u, std::thread::hardware_concurrency()) + 1;
  std::vector<std::future<testing::Answer>> answers;
  for (std::size_t i = 0; i < dialogs; ++i) {
    auto pending =
        testing::make_call(i % 2 == 0 ? "select_photo_files" : "select_icc_file", json::object());
    answers.push_back(std::move(pending.answer));
    // Delivered without waiting, unlike call, because the answer cannot come until close_dialogs.
    // The future was taken out of pending first and outlives the moved call.
    shell::deliver_call(invoke_handler, app, std::move(pending.call));
  }
  // The deadline turns a dialog that never opens into a failed assertion instead of an endless
  // loop.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (app.open_dialogs() < dialogs && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  ASSERT_EQ(app.open_dialogs(), dialogs);
  EXPECT_TRUE(call(app, "open_external_url", {{"url", "https://example.org"}}).resolved);
  EXPECT_TRUE(call(app, "get_debug_info").resolved);

  // The same pick closes both kinds: photo calls (even i) answer it as an array, ICC calls (odd i)
  // as plain text.
  app.close_dialogs({"/p/a.icc"});
  for (std::size_t i = 0; i < dialogs; ++i) {
    const auto answer = answers[i].get();
    ASSERT_TRUE(answer.resolved);
    EXPECT_EQ(answer.value, i % 2 == 0 ? json::array({"/p/a.icc"}) : json("/p/a.icc"));
  }
}

TEST(OpenExternalUrl, OnlyLowerCaseHttpAndHttpsPrefixesAreHandedOver) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"HTTP://example.org", false},
      {" http://example.org", false},
      {"ftp://example.org", false},
      {"mailto:someone@example.org", false},
      {"", false},
      {"http://", true},
      {"https://example.org/a b?q=1;rm -rf", true},
  };
  for (const auto& [url, accepted] : cases) {
    FakeApp app;
    const auto answer = call(app, "open_external_url", {{"url", url}});
    EXPECT_EQ(answer.resolved, accepted) << url;
    if (accepted) {
      EXPECT_EQ(app.opened_urls(), std::vector<std::string>{url});
    } else {
      EXPECT_EQ(answer.rejection, "URL must start with http:// or https://");
      EXPECT_TRUE(app.opened_urls().empty());
    }
  }
}

TEST(OpenExternalUrl, RefusalOfTheSystemIsReported) {
  FakeApp app;
  app.open_url_failure = "no handler for https";
  const auto answer = call(app, "open_external_url", {{"url", "https://example.org"}});
  EXPECT_EQ(answer.rejection, "Failed to open URL: no handler for https");
}

std::string machine() {
  utsname names{};
  uname(&names);
  return names.machine;
}

// The whole text is compared, so line order counts too. The log folder lies inside the cache
// folder, and asking whether the data folder is writable must not create it.
TEST(GetDebugInfo, MissingDataFolderIsReportedAndNothingIsCreated) {
  FakeApp app;
  const auto answer = call(app, "get_debug_info");
  ASSERT_TRUE(answer.resolved);
  const auto root = app.root().string();
  EXPECT_EQ(answer.value.get<std::string>(), "App Data Dir: " + root +
                                                 "/data\nApp Data Dir exists: false\n"
                                                 "App Data Dir writable: false\nApp Config Dir: " +
                                                 root +
                                                 "/config\n"
                                                 "App Config Dir exists: false\nApp Cache Dir: " +
                                                 root +
                                                 "/cache\n"
                                                 "App Cache Dir exists: false\nApp Log Dir: " +
                                                 root +
                                                 "/cache/logs\n"
                                                 "App Log Dir exists: false\nCurrent Dir: " +
                                                 fs::current_path().string() +
                                                 "\n"
                                                 "OS: linux\nArch: " +
                                                 machine() + "\n");
  EXPECT_FALSE(fs::exists(app.root() / "data"));
}

TEST(GetDebugInfo, ExistingDataFolderGetsTheProbeFile) {
  FakeApp app;
  fs::create_directories(app.root() / "data");
  fs::create_directories(app.root() / "cache");
  // The old text is longer than the probe's, so a write that did not truncate would leave "testr
  // content" and fail the last check.
  write_file(app.root() / "data" / ".test", "older content");
  const auto text = call(app, "get_debug_info").value.get<std::string>();
  EXPECT_NE(text.find("App Data Dir exists: true\nApp Data Dir writable: true\n"),
            std::string::npos);
  EXPECT_NE(text.find("App Cache Dir exists: true\n"), std::string::npos);
  std::ifstream probe(app.root() / "data" / ".test");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(probe), {}), "test");
}

TEST(GetDebugInfo, UnresolvableFoldersLeaveOutTheirLines) {
  FakeApp app;
  app.unresolvable(shell::Folder::Data);
  app.unresolvable(shell::Folder::Log);
  const auto text = call(app, "get_debug_info").value.get<std::string>();
  EXPECT_EQ(text.find("App Data Dir"), std::string::npos);
  EXPECT_EQ(text.find("App Log Dir"), std::string::npos);
  // rfind with position 0 matches at the very start or not at all, so the config line must now
  // come first.
  EXPECT_EQ(text.rfind("App Config Dir: ", 0), 0u) << text;
  EXPECT_TRUE(text.ends_with("OS: linux\nArch: " + machine() + "\n")) << text;
}

}  // namespace
}  // namespace velmora::lib
