/*
 * Sends real HTTP requests to a running server and checks the routes: the upload page, the file
 * list, the token check, refused methods and paths, and the icon. Each test has a ServerFixture of
 * its own, so saved files and events start empty and can be counted exactly. Most responses also
 * pass through expect_same_origin_only. The icon tests additionally move the process into a
 * scratch folder, because the icon is looked up relative to the working directory.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "http_server/upload_page.h"
#include "http_support.h"

namespace velmora::http_server {
namespace {

using testing::FormPart;
using testing::ServerFixture;

// The page is served by the server itself: no other origin is let in.
void expect_same_origin_only(const httplib::Response& response) {
  for (const auto& [name, value] : response.headers) {
    // With position 0, rfind matches only at the start of the name, so this rejects the whole
    // family of cross-origin headers and not just one of them.
    EXPECT_NE(name.rfind("access-control-", 0), 0u) << name << ": " << value;
  }
}

TEST(Routes, UploadPageIsServedUnchanged) {
  ServerFixture fixture;
  auto response = fixture.client().Get("/", {{"Origin", "http://phone.test"}});
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(response->body, UPLOAD_PAGE_HTML);
  // The page is compared with its source on disk as well as with the constant, so a build holding
  // an outdated copy of the page fails here.
  EXPECT_EQ(response->body, testing::read_file(VELMORA_UPLOAD_PAGE_SOURCE)) << "compiled in as is";
  expect_same_origin_only(*response);
}

TEST(Routes, PreflightFromAnotherOriginIsNotGranted) {
  ServerFixture fixture;
  // OPTIONS gets no special treatment: a known path answers 405 as for any wrong method, and an
  // unknown path answers 404.
  for (const auto& [path, status] :
       {std::pair{"/upload", 405}, {"/no/such/path", 404}, {"/", 405}}) {
    auto response = fixture.client().Options(
        path, {{"Origin", "http://elsewhere.test"}, {"Access-Control-Request-Method", "POST"}});
    ASSERT_TRUE(response) << path;
    EXPECT_EQ(response->status, status) << path;
    expect_same_origin_only(*response);
  }
  EXPECT_TRUE(fixture.events().empty());
}

TEST(Routes, WrongMethodAndUnknownPathAreRefused) {
  ServerFixture fixture;
  // No case carries a token, so a 405 on /upload or the file list shows that the method is judged
  // before the token. "/iconXpng" checks that the dot in "/icon.png" matches only a dot, and
  // "/upload/" that a trailing slash makes a different path.
  const struct {
    const char* method;
    const char* path;
    int status;
  } cases[] = {{"GET", "/upload", 405},
               {"POST", "/", 405},
               {"DELETE", "/api/uploaded-files", 405},
               {"GET", "/nothing-here", 404},
               {"GET", "/iconXpng", 404},
               {"POST", "/upload/", 404}};
  for (const auto& c : cases) {
    httplib::Request request;
    request.method = c.method;
    request.path = c.path;
    auto response = fixture.client().send(request);
    ASSERT_TRUE(response) << c.method << " " << c.path;
    EXPECT_EQ(response->status, c.status) << c.method << " " << c.path;
    expect_same_origin_only(*response);
  }
}

TEST(Routes, UploadedFilesAreListedByNameWithoutTheirPaths) {
  ServerFixture fixture;
  ASSERT_EQ(fixture.post_form({{"file", "one.png", testing::photo("abc")}})->status, 200);
  ASSERT_EQ(fixture.post_form({{"file", "two.jpg", testing::photo("defg")}})->status, 200);
  auto response = fixture.client().Get(testing::list_target(fixture.state));
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->get_header_value("Content-Type"), "application/json");
  expect_same_origin_only(*response);
  // ordered_json keeps the keys as they stand in the body, so the check below covers their order
  // too. Plain json would sort them.
  const auto listed = nlohmann::ordered_json::parse(response->body);
  ASSERT_EQ(listed.size(), 2u);
  // A set is used because the test does not fix the order in which the files are listed.
  std::set<std::string> names;
  for (const auto& file : listed) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : file.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "filename", "upload_time"}));
    names.insert(file["filename"].get<std::string>());
  }
  EXPECT_EQ(names, (std::set<std::string>{"one.png", "two.jpg"}));
  // The raw body is searched, so the upload folder's path may not appear in any field, whatever
  // its key.
  EXPECT_EQ(response->body.find(fixture.state.upload_dir.string()), std::string::npos);
}

// Uploads and the list need this start's token; without it nothing is read, saved or told.
TEST(Routes, UploadAndListAreRefusedWithoutTheStartsToken) {
  ServerFixture fixture;
  const std::string& token = fixture.state.access_token;
  EXPECT_EQ(token.size(), 32u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(ServerFixture().state.access_token, token) << "a new token for every start";
  std::string wrong = token;
  // The wrong token has the right length and alphabet and differs only in its last character, so a
  // comparison that stops early would let it through.
  wrong.back() = wrong.back() == '0' ? '1' : '0';
  // The shortened and lengthened tokens, of 31 and 33 characters, show that a matching prefix is
  // not enough. The last case puts another parameter first, so the token has to be found by its
  // key.
  const struct {
    std::string query;
    int status;
  } cases[] = {{"", 403},
               {"?token=", 403},
               {"?token=" + wrong, 403},
               {"?token=" + token.substr(0, 31), 403},
               {"?token=" + token + "0", 403},
               {"?other=1&token=" + token, 200}};
  const auto body = testing::multipart_body({{"file", "a.png", testing::photo("abc")}});
  // Each accepted upload adds one saved file and two events, while listing adds neither. The
  // refused cases come first and must therefore leave both counts at 0.
  std::size_t accepted = 0;
  for (const auto& c : cases) {
    auto upload = fixture.client().Post("/upload" + c.query, body, testing::multipart_type());
    ASSERT_TRUE(upload) << c.query;
    EXPECT_EQ(upload->status, c.status) << c.query;
    auto list = fixture.client().Get("/api/uploaded-files" + c.query);
    ASSERT_TRUE(list) << c.query;
    EXPECT_EQ(list->status, c.status) << c.query;
    if (c.status == 200) ++accepted;
    EXPECT_EQ(fixture.saved_files().size(), accepted) << c.query;
    EXPECT_EQ(fixture.events().size(), 2 * accepted) << c.query;
  }
  EXPECT_EQ(fixture.client().Get("/")->status, 200) << "the page itself needs no token";
}

// The icon paths are relative to the working directory; each test runs in a process of its own.
class IconRoute : public ::testing::Test {
 protected:
  // The working directory belongs to the whole process, so the old one is remembered and restored.
  // The server in fixture_ is already running at this point, so the icon's path has to be resolved
  // when a request comes and not at start.
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::create_directories(fixture_.app.root() / "cwd");
    std::filesystem::current_path(fixture_.app.root() / "cwd");
  }
  // TearDown runs before the members are destroyed, so the process has left the scratch folder by
  // the time the fixture goes.
  void TearDown() override { std::filesystem::current_path(previous_); }

  ServerFixture fixture_;
  std::filesystem::path previous_;
};

TEST_F(IconRoute, ServesTheFirstIconFoundAndReadsItAfreshEachTime) {
  // The explicit length of 10 keeps the zero byte and what follows it; without it the string would
  // end after "PNG". The body check thus proves that the icon is sent as binary data.
  std::ofstream("icon.png", std::ios::binary) << std::string("\x89PNG\0bytes", 10);
  auto response = fixture_.client().Get("/icon.png");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->get_header_value("Content-Type"), "image/png");
  EXPECT_EQ(response->body, std::string("\x89PNG\0bytes", 10));
  expect_same_origin_only(*response);

  // The files are created from the lowest rank to the highest: icon.png, then icons/icon.png, then
  // src/icons/icon.png. Each new file must win at the very next request, which a cached icon or a
  // cached path would prevent.
  std::filesystem::create_directories("icons");
  std::ofstream("icons/icon.png", std::ios::binary) << "second";
  EXPECT_EQ(fixture_.client().Get("/icon.png")->body, "second");
  std::filesystem::create_directories("src/icons");
  std::ofstream("src/icons/icon.png", std::ios::binary) << "development";
  EXPECT_EQ(fixture_.client().Get("/icon.png")->body, "development");
}

// The scratch folder holds no other icon, so the lookup has nothing to fall back on once the
// folder named icon.png fails to read as a file.
TEST_F(IconRoute, NoIconGivesNotFoundWithAnEmptyBody) {
  std::filesystem::create_directories("icons/icon.png");  // a folder is not a readable icon
  auto response = fixture_.client().Get("/icon.png");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 404);
  EXPECT_EQ(response->body, "");
  expect_same_origin_only(*response);
}

}  // namespace
}  // namespace velmora::http_server
