/*
 * Posts upload forms over HTTP to a running server and compares everything an upload leaves
 * behind: the answer, the files in the upload folder, the registry of uploaded files, the emitted
 * events and the lines on standard output or error. Most tests make a ServerFixture of their own,
 * so their counts start from nothing. Where output matters, the capture has to begin before the
 * request and be taken before the checks. The cases go from a single photo through refused, broken
 * and unwritable uploads to concurrent ones and bodies above the size limit.
 */
#include <gtest/gtest.h>

#include <future>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "core/times.h"
#include "http_server/limits.h"
#include "http_support.h"

namespace velmora::http_server {
namespace {

using nlohmann::ordered_json;
using testing::FormPart;
using testing::photo;
using testing::ServerFixture;

// An ordered_json keeps its keys in the order they were parsed, so comparing this list with an
// expected one checks the order in the answer as well as the set of keys.
std::vector<std::string> keys_of(const ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

std::vector<std::string> names_of(const std::vector<velmora::testing::EmittedEvent>& events) {
  std::vector<std::string> names;
  for (const auto& event : events) names.push_back(event.name);
  return names;
}

// Lines of `text` that start with one of the handler's own prefixes, in order.
std::vector<std::string> lines_of(const std::string& text) {
  // Each line is returned without its newline, whatever it starts with. Empty text gives no lines,
  // and a final newline adds no empty one: "a\n" gives just "a", because start then equals the
  // size and the loop ends.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    // On a last line without a newline, end is npos and the count is far too large; substr cuts it
    // down to what is left.
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

TEST(Upload, SmallPhotoIsSavedRegisteredAnnouncedAndSummarised) {
  ServerFixture fixture;
  ::testing::internal::CaptureStdout();
  const std::string content = photo("\x01\x02\x03");
  auto response = fixture.post_form({{"file", "a.png", content}});
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->get_header_value("Content-Type"), "application/json");

  const auto summary = ordered_json::parse(response->body);
  // Parsing and dumping again gives the text without any spacing, so equality also rules out stray
  // blanks or line breaks in the answer.
  EXPECT_EQ(response->body, summary.dump()) << "compact JSON";
  EXPECT_EQ(keys_of(summary),
            (std::vector<std::string>{"file_count", "files", "message", "success"}));
  EXPECT_EQ(summary["file_count"], 1);
  EXPECT_EQ(summary["message"], "Successfully uploaded 1 file(s)");
  EXPECT_EQ(summary["success"], true);
  const auto& file = summary["files"][0];
  EXPECT_EQ(keys_of(file), (std::vector<std::string>{"filename", "id", "upload_time"}))
      << "the phone is not told where the file is kept";
  // The id is made by the server, so it is taken from the answer; the path, the events and the log
  // lines below are all checked against it.
  const std::string id = file["id"];
  const std::string path = (fixture.state.upload_dir / (id + ".png")).string();
  EXPECT_EQ(file["filename"], "a.png");
  EXPECT_TRUE(core::parse_rfc3339(file["upload_time"].get<std::string>()));
  // RFC 3339 also allows a numeric offset; the final Z demands UTC.
  EXPECT_EQ(file["upload_time"].get<std::string>().back(), 'Z');
  EXPECT_EQ(testing::read_file(path), content);
  EXPECT_EQ(fixture.saved_files().size(), 1u);
  EXPECT_EQ(fixture.state.uploaded_files->copy().size(), 1u);

  const auto events = fixture.events();
  // Fatal on a mismatch, since the lines below index both events.
  ASSERT_EQ(names_of(events), (std::vector<std::string>{"file-upload-started", "file-uploaded"}));
  EXPECT_EQ(keys_of(events[0].payload),
            (std::vector<std::string>{"file_id", "file_path", "filename", "start_time"}));
  EXPECT_EQ(keys_of(events[1].payload),
            (std::vector<std::string>{"file_id", "file_path", "filename", "upload_time"}));
  // Both events have to carry the same id and path, which is what lets a listener match an end to
  // its start.
  for (const auto& event : events) {
    EXPECT_EQ(event.payload["file_id"], id);
    EXPECT_EQ(event.payload["file_path"], path);
    EXPECT_EQ(event.payload["filename"], "a.png");
  }

  const std::vector<std::string> expected = {
      "Starting file upload processing...",
      "Processing multipart field: file",
      "Processing file: a.png (ID: " + id + ")",
      "Saving file to: " + path,
      "Read " + std::to_string(content.size()) + " bytes from file: a.png",
      "Successfully saved file: " + path + " (" + std::to_string(content.size()) + " bytes)",
      "Added file " + id + " to uploaded files registry",
      "Finished processing multipart fields. Total files: 1",
  };
  auto lines = lines_of(out);
  // Standard output may carry other lines too, so those not expected are dropped before comparing.
  // An expected line that is missing, out of order or printed twice still fails the test.
  std::erase_if(lines, [&](const std::string& line) {
    return std::find(expected.begin(), expected.end(), line) == expected.end();
  });
  EXPECT_EQ(lines, expected);
}

// One form and what it should leave behind. The title also becomes the test's name, so it must be
// unique and hold only letters, digits and underscores.
struct FormCase {
  const char* title;
  // A content equal to one of the two placeholders below stands for a part of that size; made()
  // swaps it in.
  std::vector<FormPart> parts;
  int status;
  std::size_t saved;                     // files in the upload folder afterwards
  std::vector<std::string> events;       // names, in order
  std::vector<std::string> error_lines;  // expected on standard error, in order
};

void PrintTo(const FormCase& form, std::ostream* out) { *out << form.title; }

class Forms : public ::testing::TestWithParam<FormCase> {};

// The table names its largest parts (20 MiB each) and they are made only when a case runs: each
// test process would otherwise build them all before it could even list its tests.
const std::string EXACTLY_MAX = "(the largest file)";
// Recognised by its text, so no ordinary part may have exactly this content.
const std::string ONE_BYTE_MORE = "(one byte more than the largest file)";

// Takes the parts by value: the large contents go into the copy, and the table keeps its short
// placeholders.
std::vector<FormPart> made(std::vector<FormPart> parts) {
  for (auto& part : parts) {
    if (part.content == EXACTLY_MAX || part.content == ONE_BYTE_MORE) {
      const std::size_t extra = part.content == ONE_BYTE_MORE ? 1 : 0;
      // The filler makes up what photo("") leaves of the limit, so the whole part, not just the
      // filler, comes to 20971520 bytes, or 20971521 with the extra one.
      part.content = photo(std::string(MAX_UPLOAD_FILE_SIZE - photo("").size() + extra, 'x'));
    }
  }
  return parts;
}

// Checks one row of the table against a server of its own, so the files, records and events
// counted are this form's alone.
TEST_P(Forms, AnswerAndSaveAsTheFormDeserves) {
  const FormCase& form = GetParam();
  ServerFixture fixture;
  ::testing::internal::CaptureStderr();
  auto response = fixture.post_form(made(form.parts));
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(response) << httplib::to_string(response.error());
  EXPECT_EQ(response->status, form.status);
  // A refusal by the upload handler has no body; the reason is found on standard error instead.
  if (form.status != 200) {
    EXPECT_EQ(response->body, "");
  }
  EXPECT_EQ(fixture.saved_files().size(), form.saved);
  // The registry must agree with the folder: a part that was refused may leave neither a file nor
  // a record.
  EXPECT_EQ(fixture.state.uploaded_files->copy().size(), form.saved);
  EXPECT_EQ(names_of(fixture.events()), form.events);
  EXPECT_EQ(lines_of(err), form.error_lines);
}

const std::vector<std::string> SAVED = {"file-upload-started", "file-uploaded"};
// A start is announced before the outcome is known, so a part that turns out too large or not a
// photo still has its start, followed by a failure.
const std::vector<std::string> FAILED = {"file-upload-started", "file-upload-failed"};

// The rows fix how parts combine into one status. One saved file is enough for 200, even beside an
// empty part or one that is no photo; with none saved the answer is 400. A part that is too large
// gives 413 whatever came before and ends the form: in second_part_too_large the first file stays
// saved, and in too_large_part_stops_the_form the photo after it is never started. Empty parts and
// fields not named "file" emit no events at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, Forms,
    ::testing::Values(
        FormCase{"exactly_the_largest_file", {{"file", "big.jpg", EXACTLY_MAX}}, 200, 1, SAVED, {}},
        FormCase{"one_byte_more",
                 {{"file", "big.jpg", ONE_BYTE_MORE}},
                 413,
                 0,
                 FAILED,
                 {"File too large: 20971521 bytes (max: 20971520)"}},
        FormCase{"a_note_only", {{"note", std::nullopt, "hello"}}, 400, 0, {}, {}},
        FormCase{"an_empty_file", {{"file", "e.png", ""}}, 400, 0, {}, {"Empty file: e.png"}},
        FormCase{
            "second_part_too_large",
            {{"file", "ok.png", photo("fine")}, {"file", "big.png", ONE_BYTE_MORE}},
            413,
            1,
            {"file-upload-started", "file-uploaded", "file-upload-started", "file-upload-failed"},
            {"File too large: 20971521 bytes (max: 20971520)"}},
        FormCase{"too_large_part_stops_the_form",
                 {{"file", "big.png", ONE_BYTE_MORE}, {"file", "after.png", photo("never")}},
                 413,
                 0,
                 FAILED,
                 {"File too large: 20971521 bytes (max: 20971520)"}},
        FormCase{
            "note_then_file_then_empty",
            {{"note", std::nullopt, "n"}, {"file", "a.jpg", photo("1")}, {"file", "b.jpg", ""}},
            200,
            1,
            SAVED,
            {"Empty file: b.jpg"}},
        FormCase{"field_name_is_case_sensitive", {{"File", "a.png", photo("abc")}}, 400, 0, {}, {}},
        FormCase{"text_named_like_a_photo",
                 {{"file", "notes.jpg", "just some text, long enough to be looked at"}},
                 400,
                 0,
                 FAILED,
                 {"Not a photo: notes.jpg"}},
        FormCase{"short_text_named_like_a_photo",
                 {{"file", "a.png", "\x89PN"}},
                 400,
                 0,
                 FAILED,
                 {"Not a photo: a.png"}},
        FormCase{
            "photo_then_text",
            {{"file", "a.gif", photo("...")}, {"file", "b.jpg", std::string(4096, 't')}},
            200,
            1,
            {"file-upload-started", "file-uploaded", "file-upload-started", "file-upload-failed"},
            {"Not a photo: b.jpg"}}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return info.param.title; });

// Unlike the type of the same name in saved_path_test.cpp, this one also holds the recorded name.
// The unnamed namespaces keep the two apart.
struct NameCase {
  std::string sent;      // as it stands in the part's header
  std::string recorded;  // `filename` of the record
  // Expected on disk, without the dot; jpg where the sent name offers none that can be used.
  std::string extension;
};

// Names a phone may send, hostile ones included: the file is saved directly in the upload folder.
TEST(Upload, AnyFileNameIsSavedDirectlyInTheUploadFolder) {
  // Bytes that are not UTF-8 are replaced before the extension is taken: "x.\xff" is recorded with
  // U+FFFD (bytes ef bf bd) and saved with that character as its extension, not as jpg. A name too
  // long for the file system is still recorded whole, since only its extension reaches the disk.
  const NameCase cases[] = {
      {"../../x.png", "../../x.png", "png"},
      {"a\\b.jpg", "a\\b.jpg", "jpg"},
      {"photo", "photo", "jpg"},
      {"unknown", "unknown", "jpg"},
      {"scan.TIFF", "scan.TIFF", "TIFF"},
      {"..", "..", "jpg"},
      {"tab\there.p\x01g", "tab\there.p\x01g", "jpg"},
      {"bad\xff.png", "bad\xef\xbf\xbd.png", "png"},
      {"x.\xff", "x.\xef\xbf\xbd", "\xef\xbf\xbd"},
      {std::string(3000, 'L') + ".webp", std::string(3000, 'L') + ".webp", "webp"},
      {"x." + std::string(1000, 'e'), "x." + std::string(1000, 'e'), "jpg"},
  };
  ServerFixture fixture;
  // All names go to the same server, so the count after the loop also shows that no upload
  // replaced an earlier one.
  for (const auto& c : cases) {
    auto response = fixture.post_form({{"file", c.sent, photo("data")}});
    ASSERT_TRUE(response);
    ASSERT_EQ(response->status, 200) << c.recorded;
    const auto file = ordered_json::parse(response->body)["files"][0];
    EXPECT_EQ(file["filename"], c.recorded);
    const auto path =
        fixture.state.upload_dir / (file["id"].get<std::string>() + "." + c.extension);
    EXPECT_EQ(testing::read_file(path), photo("data")) << c.recorded;
  }
  EXPECT_EQ(fixture.saved_files().size(), std::size(cases));
  // Where "../../x.png" could come out if its steps were followed upwards from a folder such as
  // data/upload under the root.
  EXPECT_FALSE(std::filesystem::exists(fixture.app.root() / "x.png"));
  EXPECT_FALSE(std::filesystem::exists(fixture.app.root() / "data" / "x.png"));
}

// A NUL inside the name cannot be written with the form builder above; it is sent byte for byte.
TEST(Upload, NameWithNulIsRecordedAndTheFileStaysInTheUploadFolder) {
  ServerFixture fixture;
  // The explicit length keeps the bytes after the NUL; without it the name would be "a.p".
  const std::string name("a.p\0ng", 6);
  auto response = fixture.post_form({{"file", name, photo("nul")}});
  ASSERT_TRUE(response);
  ASSERT_EQ(response->status, 200);
  const auto file = ordered_json::parse(response->body)["files"][0];
  // Compared as a std::string, so all six bytes count, the NUL among them.
  EXPECT_EQ(file["filename"].get<std::string>(), name);
  // An extension with a control character in it is not used, hence jpg.
  EXPECT_TRUE(
      std::filesystem::exists(fixture.state.upload_dir / (file["id"].get<std::string>() + ".jpg")));
  EXPECT_EQ(fixture.saved_files().size(), 1u);
}

TEST(Upload, FieldOtherThanFileIsSkippedWithItsLine) {
  ServerFixture fixture;
  ::testing::internal::CaptureStdout();
  auto response = fixture.post_form({{"note", std::nullopt, "remember the milk"}});
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 400);
  const auto lines = lines_of(out);
  const std::vector<std::string> expected = {
      "Starting file upload processing...", "Processing multipart field: note",
      "Skipping non-file field: note", "Finished processing multipart fields. Total files: 0"};
  // The four lines must stand together in this order; other output may come before or after them,
  // but not between.
  EXPECT_TRUE(std::search(lines.begin(), lines.end(), expected.begin(), expected.end()) !=
              lines.end())
      << out;
}

// A part in the "file" field counts as a file even without a file name. It gets the name
// "unknown", which has no extension, so it is saved as jpg.
TEST(Upload, PartWithoutFileNameIsRecordedAsUnknown) {
  ServerFixture fixture;
  auto response = fixture.post_form({{"file", std::nullopt, photo("raw")}});
  ASSERT_TRUE(response);
  ASSERT_EQ(response->status, 200);
  const auto file = ordered_json::parse(response->body)["files"][0];
  EXPECT_EQ(file["filename"], "unknown");
  // at() throws when nothing was saved, which fails the test instead of reading past the end.
  EXPECT_EQ(fixture.saved_files().at(0).extension(), ".jpg");
}

TEST(Upload, BodyThatIsNotAMultipartFormIsRefusedBeforeTheHandlerWorks) {
  ServerFixture fixture;
  // The second type is the right one but names no boundary, so the form could not be split into
  // parts.
  for (const char* type : {"application/json", "multipart/form-data", "text/plain"}) {
    ::testing::internal::CaptureStdout();
    auto response =
        fixture.client().Post(testing::upload_target(fixture.state), "{\"file\":1}", type);
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(response) << type;
    EXPECT_EQ(response->status, 400) << type;
    // This refusal explains itself in its body, unlike the handler's own 400, which is empty.
    // Together with the missing first log line it shows that the handler's work never began.
    EXPECT_FALSE(response->body.empty());
    EXPECT_EQ(out.find("Starting file upload processing..."), std::string::npos);
  }
  EXPECT_TRUE(fixture.events().empty());
}

// The reader fails when the form breaks off: the part being read then is dropped with a line, and
// the answer follows what was saved before.
TEST(Upload, FormThatBreaksOffKeepsThePartsBefore) {
  // A part's opening up to the quote before its file name; each case adds the name, the closing
  // quote, the blank line and the content.
  const std::string head = std::string("--") + testing::BOUNDARY +
                           "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"";
  // Neither body has the closing boundary. In the second, the opening of b.png also ends a.png, so
  // the first part is complete and saved, and only b.png is lost.
  const struct {
    std::string body;
    int status;
    std::size_t saved;
    std::string error_line;
  } cases[] = {
      {head + "a.png\"\r\n\r\n" + photo("abc"), 400, 0,
       "Error reading file a.png: the multipart form could not be read to its end"},
      {head + "a.png\"\r\n\r\n" + photo("abc") + "\r\n" + head + "b.png\"\r\n\r\n" + photo("xyz"),
       200, 1, "Error reading file b.png: the multipart form could not be read to its end"},
  };
  for (const auto& c : cases) {
    ServerFixture fixture;
    ::testing::internal::CaptureStderr();
    auto response = fixture.client().Post(testing::upload_target(fixture.state), c.body,
                                          testing::multipart_type());
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, c.status);
    EXPECT_EQ(fixture.saved_files().size(), c.saved);
    EXPECT_EQ(lines_of(err), std::vector<std::string>{c.error_line});
    const auto events = fixture.events();
    ASSERT_FALSE(events.empty());
    // The part that was cut off had already started, so the last event has to be its failure. A
    // file saved before it leaves its own pair of events in front.
    EXPECT_EQ(events.back().name, "file-upload-failed");
    EXPECT_EQ(events.back().payload["error"], "the multipart form could not be read to its end");
  }
}

// A slow network hands the body on in small pieces, the form's first line cut among them.
TEST(Upload, BodyArrivingInSmallPiecesIsReadAsAWhole) {
  ServerFixture fixture;
  const std::string body = testing::multipart_body({{"file", "slow.png", photo("trickled")}});
  auto client = fixture.client();
  // Otherwise the system may gather the small writes into larger packets, and the server would not
  // see them apart.
  client.set_tcp_nodelay(true);
  auto response = client.Post(
      testing::upload_target(fixture.state), body.size(),
      [&body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        // The client calls this again with a higher offset until the whole body is written. At
        // three bytes a call, with a pause before each, even the boundary line arrives in several
        // pieces.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return sink.write(body.data() + offset, std::min<std::size_t>(3, length));
      },
      testing::multipart_type());
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  const auto files = fixture.saved_files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(testing::read_file(files[0]), photo("trickled"));
}

TEST(Upload, DeletedUploadFolderIsCreatedAgain) {
  ServerFixture fixture;
  // Removed while the server is running, so it is the upload itself that has to bring the folder
  // back.
  std::filesystem::remove_all(fixture.state.upload_dir);
  auto response = fixture.post_form({{"file", "again.png", photo("back")}});
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(fixture.saved_files().size(), 1u);
}

TEST(Upload, FolderThatCannotBeCreatedGivesServerErrorAndNoRecord) {
  ServerFixture fixture;
  std::filesystem::remove_all(fixture.state.upload_dir);
  // The temporary stream creates a plain file at the folder's path and closes it at the end of
  // this statement, before the request. A directory can't be made where a file of that name
  // exists.
  std::ofstream(fixture.state.upload_dir) << "a file where the folder belongs";
  ::testing::internal::CaptureStderr();
  auto response =
      fixture.post_form({{"file", "a.png", photo("abc")}, {"file", "b.png", photo("def")}});
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 500);
  EXPECT_EQ(response->body, "");
  // Two files were sent but there is one line, and below one start with its failure: the form ends
  // at the first part that meets the missing folder.
  ASSERT_EQ(lines_of(err).size(), 1u) << err;
  // rfind with position 0 tests for a prefix. The system's own words follow it and are left
  // unchecked, as they may differ.
  EXPECT_EQ(
      err.rfind("Failed to create upload directory " + fixture.state.upload_dir.string() + ": ", 0),
      0u)
      << err;
  EXPECT_TRUE(fixture.state.uploaded_files->copy().empty());
  EXPECT_EQ(names_of(fixture.events()), FAILED);
}

TEST(Upload, FileThatCannotBeWrittenGivesServerErrorWithDetails) {
  velmora::testing::FakeApp app;
  // Set up without the fixture, because the folder has to be changed in the state before the
  // server starts with it.
  AppState state = AppState::create(app, app.root() / "upload").value();
  // A folder of the process's own view of the kernel: it exists, and nothing can be created in it.
  state.upload_dir = "/proc/self";
  // Port 0 lets the system choose a free port, which port() then tells.
  auto server = RunningServer::start(state, 0).value();
  httplib::Client client("127.0.0.1", server->port());
  ::testing::internal::CaptureStderr();
  auto response = client.Post(testing::upload_target(state),
                              testing::multipart_body({{"file", "a.png", photo("abc")}}),
                              testing::multipart_type());
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 500);
  const auto lines = lines_of(err);
  ASSERT_EQ(lines.size(), 2u) << err;
  // Only the start of the path is compared: the id in the file's name is not known here, as a
  // failed upload returns none.
  EXPECT_EQ(lines[0].rfind("Failed to save file a.png to /proc/self/", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("Error details: kind=", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find(", raw_os_error="), std::string::npos) << lines[1];
  EXPECT_TRUE(state.uploaded_files->copy().empty());
  server->close();
  server->wait();
}

TEST(Upload, EightConcurrentUploadsAreAllSavedUnderDistinctNames) {
  ServerFixture fixture;
  std::vector<std::future<int>> uploads;
  for (int i = 0; i < 8; ++i) {
    // Each upload runs on a thread of its own and sends a size and a letter of its own: number 3
    // sends 262147 times 'd' after the photo's first bytes. The file name is the same for all, so
    // only the ids can keep the files apart.
    uploads.push_back(std::async(std::launch::async, [&fixture, i] {
      const std::string content = photo(std::string(256 * 1024 + i, static_cast<char>('a' + i)));
      auto response = fixture.post_form({{"file", "same.jpg", content}});
      // A request without any answer counts as -1, which fails the comparison with 200 below.
      return response ? response->status : -1;
    }));
  }
  // get() waits for its upload, so all eight are over before the folder and the events are read.
  for (auto& upload : uploads) EXPECT_EQ(upload.get(), 200);
  const auto files = fixture.saved_files();
  ASSERT_EQ(files.size(), 8u);
  std::set<std::size_t> sizes;
  for (const auto& path : files) {
    const std::string content = testing::read_file(path).substr(photo("").size());
    sizes.insert(content.size());
    // The length tells which letter belongs in the file: 262147 bytes means 'd'. Any other byte
    // would show that two uploads were mixed in one file.
    const char expected = static_cast<char>('a' + (content.size() - 256 * 1024));
    EXPECT_EQ(content.find_first_not_of(expected), std::string::npos) << path;
  }
  // Eight different sizes mean that each upload was saved once, with none lost or stored twice.
  EXPECT_EQ(sizes.size(), 8u);
  const auto events = fixture.events();
  ASSERT_EQ(events.size(), 16u);
  // Per upload, its start comes before its end.
  std::set<std::string> started;
  // Events of different uploads may interleave freely, so the order is checked for each id on its
  // own. A second start with the same id makes insert() report false.
  for (const auto& event : events) {
    const std::string id = event.payload["file_id"];
    if (event.name == "file-upload-started") {
      EXPECT_TRUE(started.insert(id).second);
    } else {
      EXPECT_TRUE(started.count(id)) << id;
    }
  }
}

// A body whose declared length is above the limit is refused before any of it is read: nothing is
// read, nothing saved.
TEST(Upload, DeclaredBodyAboveTheLimitSavesNothing) {
  ServerFixture fixture;
  // The two notes alone come to 1000 bytes more than the limit, before the photo and the form's
  // own lines are added.
  const std::string part(MAX_REQUEST_BODY_SIZE - 1000, 'z');
  auto response = fixture.post_form({{"file", "one.jpg", photo("first")},
                                     {"note", std::nullopt, part},
                                     {"note", std::nullopt, std::string(2000, 'y')}});
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 413);
  // The photo comes first and is complete, yet it is not saved either: the declared length decides
  // before any part is looked at.
  EXPECT_TRUE(fixture.saved_files().empty());
  EXPECT_TRUE(fixture.events().empty());
}

// A chunked body carries no length: it is read up to the limit, the part being read then is
// dropped, and the form ends there with what was saved before.
TEST(Upload, ChunkedBodyAboveTheLimitKeepsWhatCameBefore) {
  ServerFixture fixture;
  // The second file is exactly the largest allowed, and with the third it passes the body limit by
  // at least 100 bytes. The third is only about half the size allowed for one file, so it is the
  // limit on the body, reached inside the third part, that stops it.
  const std::string body = testing::multipart_body(
      {{"file", "first.jpg", photo("first")},
       {"file", "second.jpg", photo(std::string(MAX_UPLOAD_FILE_SIZE - photo("").size(), 's'))},
       {"file", "third.jpg",
        photo(std::string(MAX_REQUEST_BODY_SIZE - MAX_UPLOAD_FILE_SIZE + 100, 't'))}});
  ::testing::internal::CaptureStderr();
  // No length is passed to Post, so the client sends the body in chunks.
  auto response = fixture.client().Post(
      testing::upload_target(fixture.state),
      [&body](std::size_t offset, httplib::DataSink& sink) {
        const std::size_t piece = std::min<std::size_t>(1 << 20, body.size() - offset);
        sink.write(body.data() + offset, piece);
        // With no length declared, done() is what tells the client that the body is complete.
        if (offset + piece == body.size()) sink.done();
        return true;
      },
      testing::multipart_type());
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(response);
  // Two files were saved before the limit was reached, so the answer is a success that counts just
  // those two; the third shows up only in its failure event and the error line.
  EXPECT_EQ(response->status, 200);
  const auto summary = ordered_json::parse(response->body);
  EXPECT_EQ(summary["file_count"], 2);
  EXPECT_EQ(fixture.saved_files().size(), 2u);
  EXPECT_EQ(
      names_of(fixture.events()),
      (std::vector<std::string>{"file-upload-started", "file-uploaded", "file-upload-started",
                                "file-uploaded", "file-upload-started", "file-upload-failed"}));
  EXPECT_EQ(lines_of(err),
            (std::vector<std::string>{"Error reading file third.jpg: request body larger than "
                                      "31457280 bytes"}));
}

}  // namespace
}  // namespace velmora::http_server
