#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "http_server/upload_page.h"
#include "http_support.h"

namespace velmora::http_server {
namespace {

using testing::FormPart;
using testing::ServerFixture;

constexpr const char* VARY =
    "origin, access-control-request-method, access-control-request-headers";

void expect_cross_origin(const httplib::Response& response) {
  EXPECT_EQ(response.get_header_value("access-control-allow-origin"), "*");
  EXPECT_EQ(response.get_header_value("access-control-expose-headers"), "*");
  EXPECT_EQ(response.get_header_value("vary"), VARY);
  EXPECT_FALSE(response.has_header("access-control-allow-credentials"));
  EXPECT_FALSE(response.has_header("access-control-max-age"));
}

TEST(Routes, UploadPageIsServedUnchanged) {
  ServerFixture fixture;
  auto response = fixture.client().Get("/", {{"Origin", "http://phone.test"}});
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(response->body, UPLOAD_PAGE_HTML);
  EXPECT_EQ(response->body, testing::read_file(VELMORA_UPLOAD_PAGE_SOURCE)) << "compiled in as is";
  expect_cross_origin(*response);
}

TEST(Routes, PreflightOnAnyPathIsAnsweredByTheCrossOriginLayer) {
  ServerFixture fixture;
  for (const char* path : {"/upload", "/no/such/path", "/"}) {
    auto response = fixture.client().Options(
        path, {{"Origin", "http://phone.test"}, {"Access-Control-Request-Method", "POST"}});
    ASSERT_TRUE(response) << path;
    EXPECT_EQ(response->status, 200) << path;
    EXPECT_EQ(response->body, "") << path;
    EXPECT_EQ(response->get_header_value("access-control-allow-origin"), "*");
    EXPECT_EQ(response->get_header_value("access-control-allow-methods"), "*");
    EXPECT_EQ(response->get_header_value("access-control-allow-headers"), "*");
    EXPECT_EQ(response->get_header_value("vary"), VARY);
    EXPECT_EQ(response->get_header_value_count("access-control-allow-origin"), 1u);
    EXPECT_FALSE(response->has_header("access-control-allow-credentials"));
    EXPECT_FALSE(response->has_header("access-control-max-age"));
  }
  EXPECT_TRUE(fixture.events().empty());
}

TEST(Routes, WrongMethodAndUnknownPathStillPassTheCrossOriginLayer) {
  ServerFixture fixture;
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
    expect_cross_origin(*response);
  }
}

TEST(Routes, UploadedFilesAreListedWithTheirKeysInFieldOrder) {
  ServerFixture fixture;
  ASSERT_EQ(fixture.post_form({{"file", "one.png", "abc"}})->status, 200);
  ASSERT_EQ(fixture.post_form({{"file", "two.jpg", "defg"}})->status, 200);
  auto response = fixture.client().Get("/api/uploaded-files");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->get_header_value("Content-Type"), "application/json");
  expect_cross_origin(*response);
  const auto listed = nlohmann::ordered_json::parse(response->body);
  ASSERT_EQ(listed.size(), 2u);
  std::set<std::string> names;
  for (const auto& file : listed) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : file.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "filename", "file_path", "upload_time"}));
    names.insert(file["filename"].get<std::string>());
    EXPECT_TRUE(std::filesystem::exists(file["file_path"].get<std::string>()));
  }
  EXPECT_EQ(names, (std::set<std::string>{"one.png", "two.jpg"}));
}

// The icon paths are relative to the working directory; each test runs in a process of its own.
class IconRoute : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::create_directories(fixture_.app.root() / "cwd");
    std::filesystem::current_path(fixture_.app.root() / "cwd");
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  ServerFixture fixture_;
  std::filesystem::path previous_;
};

TEST_F(IconRoute, ServesTheFirstIconFoundAndReadsItAfreshEachTime) {
  std::ofstream("icon.png", std::ios::binary) << std::string("\x89PNG\0bytes", 10);
  auto response = fixture_.client().Get("/icon.png");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->get_header_value("Content-Type"), "image/png");
  EXPECT_EQ(response->body, std::string("\x89PNG\0bytes", 10));
  expect_cross_origin(*response);

  std::filesystem::create_directories("icons");
  std::ofstream("icons/icon.png", std::ios::binary) << "second";
  EXPECT_EQ(fixture_.client().Get("/icon.png")->body, "second");
  std::filesystem::create_directories("src/icons");
  std::ofstream("src/icons/icon.png", std::ios::binary) << "development";
  EXPECT_EQ(fixture_.client().Get("/icon.png")->body, "development");
}

TEST_F(IconRoute, NoIconGivesNotFoundWithAnEmptyBody) {
  std::filesystem::create_directories("icons/icon.png");  // a folder is not a readable icon
  auto response = fixture_.client().Get("/icon.png");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 404);
  EXPECT_EQ(response->body, "");
  expect_cross_origin(*response);
}

}  // namespace
}  // namespace velmora::http_server
