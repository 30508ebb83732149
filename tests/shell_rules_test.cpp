/*
 * Tables of inputs and expected results for the shell's small decision rules: which embedded file
 * answers a request and with what type, where folders lie, which links and origins are accepted,
 * and how dropped URIs become paths. The functions under test get what they need as arguments, so
 * no window, real environment or file on disk is involved. Each loop adds the failing input to its
 * message, because the assertion alone would not tell which row broke.
 */
#include <gtest/gtest.h>

#include <map>

#include "shell/folders.h"
#include "shell/gtk/dialogs.h"
#include "shell/gtk/drops.h"
#include "shell/gtk/navigation.h"
#include "shell/gtk/origin.h"
#include "shell/gtk/shell_services.h"
#include "shell/resources.h"

namespace velmora::shell {
namespace {

// The span does not own its bytes. It is used here on string literals, which live as long as the
// program, so the tables can keep the spans; a temporary string would leave them dangling.
std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

const std::vector<EmbeddedFile> kFiles = {
    {"/assets/app-1a2b.js", bytes("js")}, {"/docs/index.html", bytes("docs")},
    {"/guide.html", bytes("guide")},      {"/index.html", bytes("host")},
    {"/logo.png", bytes("png")},          {"/splashscreen.html", bytes("splash")},
};

// A request is tried as it stands, then with .html added, then as a folder holding index.html, and
// at last falls to /index.html. So /guide gives /guide.html and /docs gives /docs/index.html.
// Matching heeds letter case: /LOGO.PNG is not /logo.png and gets the page host.
TEST(ResolveRequest, FallsBackThroughHtmlIndexAndThePageHost) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/index.html", "/index.html"},
      {"/splashscreen.html", "/splashscreen.html"},
      {"/assets/app-1a2b.js", "/assets/app-1a2b.js"},
      {"/guide", "/guide.html"},
      {"/docs", "/docs/index.html"},
      {"/icon.png", "/index.html"},
      {"/missing/deep/path", "/index.html"},
      {"/LOGO.PNG", "/index.html"},
  };
  for (const auto& [request, served] : cases) {
    const auto file = resolve_request(kFiles, request);
    // An assertion rather than an expectation, since the next line dereferences the result.
    ASSERT_TRUE(file) << request;
    EXPECT_EQ(file->path, served) << request;
  }
}

// The last fallback is itself looked up in the table, so without /index.html an unknown path
// yields nothing, while an exact match is still served.
TEST(ResolveRequest, NothingWhenEvenThePageHostIsMissing) {
  const std::vector<EmbeddedFile> files = {{"/logo.png", bytes("png")}};
  EXPECT_FALSE(resolve_request(files, "/icon.png"));
  EXPECT_TRUE(resolve_request(files, "/logo.png"));
}

// Only the last extension of the file name counts: opencv.wasm-x.gz is gzip, not wasm. The dot in
// /assets.d/README belongs to a folder, so that file has no extension and gets the general binary
// type.
TEST(ContentType, ByExtension) {
  const std::map<std::string, std::string> cases = {
      {"/index.html", "text/html"},
      {"/assets/index-x.js", "text/javascript"},
      {"/assets/worker.mjs", "text/javascript"},
      {"/assets/index-x.css", "text/css"},
      {"/data.json", "application/json"},
      {"/assets/opencv.wasm", "application/wasm"},
      {"/assets/opencv.wasm-x.gz", "application/gzip"},
      {"/logo.png", "image/png"},
      {"/favicon.ico", "image/vnd.microsoft.icon"},
      {"/icon.svg", "image/svg+xml"},
      {"/font.woff2", "font/woff2"},
      {"/assets.d/README", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type(path), type) << path;
}

// An XDG variable wins over HOME when it holds an absolute path; a relative one is passed over, so
// XDG_DATA_HOME set to "relative" gives /home/u/.local/share/id. Logs have no variable of their
// own and go to logs below the cache folder. With neither an XDG path nor an absolute HOME, the
// result is an error.
TEST(ResolveFolder, FollowsTheXdgRules) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    Folder folder;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {{{"HOME", "/home/u"}}, Folder::Data, "/home/u/.local/share/id"},
      {{{"HOME", "/home/u"}}, Folder::Config, "/home/u/.config/id"},
      {{{"HOME", "/home/u"}}, Folder::Cache, "/home/u/.cache/id"},
      {{{"HOME", "/home/u"}}, Folder::Log, "/home/u/.cache/id/logs"},
      {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/xdg/data"}}, Folder::Data, "/xdg/data/id"},
      {{{"XDG_CONFIG_HOME", "/xdg/conf"}}, Folder::Config, "/xdg/conf/id"},
      {{{"XDG_CACHE_HOME", "/xdg/cache"}}, Folder::Log, "/xdg/cache/id/logs"},
      {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "relative"}},
       Folder::Data,
       "/home/u/.local/share/id"},
      {{}, Folder::Data, std::nullopt},
      {{{"HOME", ""}}, Folder::Cache, std::nullopt},
      {{{"HOME", "home"}}, Folder::Config, std::nullopt},
  };
  for (const auto& c : cases) {
    // Stands in for the process environment, so cases cannot affect each other. An unset variable
    // gives nullopt but an empty one gives an empty string, and the row with an empty HOME depends
    // on that difference.
    const auto lookup = [&](const char* name) -> std::optional<std::string> {
      const auto found = c.env.find(name);
      if (found == c.env.end()) return std::nullopt;
      return found->second;
    };
    const auto folder = resolve_folder(c.folder, "id", lookup);
    if (c.expected) {
      ASSERT_TRUE(folder) << *c.expected << ": " << folder.error();
      EXPECT_EQ(folder->string(), *c.expected);
    } else {
      EXPECT_FALSE(folder);
    }
  }
}

// Each letter becomes a bracket pair of both its cases, while a digit stays bare: mp4 ends in a
// plain 4.
TEST(DialogPatterns, MatchEveryLetterCase) {
  EXPECT_EQ(gtk::any_case_pattern("jpg"), "*.[jJ][pP][gG]");
  EXPECT_EQ(gtk::any_case_pattern("tif"), "*.[tT][iI][fF]");
  EXPECT_EQ(gtk::any_case_pattern("mp4"), "*.[mM][pP]4");
}

TEST(Links, OnlyTheGrantedSchemesLeaveTheApplication) {
  const std::vector<std::string> prefixes = {"mailto:", "tel:", "http://", "https://"};
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://example.org", true},   {"http://example.org", true},
      {"mailto:a@example.org", true},  {"tel:+100", true},
      {"ftp://example.org", false},    {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},  {"HTTPS://example.org", false},
      {"velmora://localhost/", false},
  };
  for (const auto& [url, allowed] : cases) {
    EXPECT_EQ(gtk::link_allowed(url, prefixes), allowed) << url;
  }
  EXPECT_TRUE(gtk::opens_externally("tel:+100"));
  EXPECT_FALSE(gtk::opens_externally("file:///tmp/a.jpg"));
  // A null URL is accepted as input and answered with false.
  EXPECT_FALSE(gtk::opens_externally(nullptr));
}

TEST(Origin, OnlyTheApplicationsOwnHost) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"velmora://localhost/index.html", true},
      {"velmora://localhost", true},
      {"velmora://localhost?x", true},
      {"velmora://localhost.evil/", false},
      {"velmora://app/index.html", false},
      {"https://localhost/", false},
      {nullptr, false},
  };
  for (const auto& [uri, local] : cases) {
    EXPECT_EQ(gtk::is_app_origin(uri), local) << (uri ? uri : "null");
  }
  // A page name may come with or without its leading slash; the URL has exactly one either way.
  EXPECT_EQ(gtk::page_url("index.html"), "velmora://localhost/index.html");
  EXPECT_EQ(gtk::page_url("/splashscreen.html"), "velmora://localhost/splashscreen.html");
}

TEST(Drops, UrisBecomeDecodedLocalPaths) {
  // The list ends with a null pointer, as GLib's string arrays do. The https entry has no local
  // path and is dropped, so three URIs give two paths; %C3%A9 decodes to the two UTF-8 bytes of
  // one letter.
  const char* uris[] = {"file:///tmp/b%20c.png", "file:///tmp/%C3%A9.JPG", "https://example.org/x",
                        nullptr};
  EXPECT_EQ(gtk::local_paths(uris),
            (std::vector<std::string>{"/tmp/b c.png", "/tmp/\xC3\xA9.JPG"}));
  EXPECT_TRUE(gtk::local_paths(nullptr).empty());
}

}  // namespace
}  // namespace velmora::shell
