#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_table.h"
#include "core/utf8.h"
#include "support/fake_app.h"

namespace velmora::lib {
namespace {

using nlohmann::json;

// A text of the wrong type is quoted in the rejection by its first 40 bytes at most. Whatever
// character straddles that cut, the call is refused with well-formed text and the process lives.
TEST(ArgumentExcerpt, TextsCutInsideACharacterAreRefusedCleanly) {
  struct Text {
    std::string value;
    std::string shown;  // what the rejection quotes before "..."
  };
  const std::string a39(39, 'a'), a38(38, 'a'), a37(37, 'a');
  const std::vector<Text> texts = {
      {a39 + "\xC3\xA9", a39},                                    // é: bytes 40 and 41
      {a38 + "\xE2\x82\xAC" + "x", a38},                          // €: bytes 39 to 41
      {a39 + "\xE2\x82\xAC", a39},                                // €: bytes 40 to 42
      {a37 + "\xF0\x9F\x93\xB7", a37},                            // a camera: bytes 38 to 41
      {a38 + "\xF0\x9F\x93\xB7", a38},                            // bytes 39 to 42
      {a39 + "\xF0\x9F\x93\xB7", a39},                            // bytes 40 to 43
      {std::string(40, 'a') + "\xC3\xA9", std::string(40, 'a')},  // the cut falls between
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
  };
  // Each command with the argument that takes the text although it wants another type.
  struct Target {
    std::string command;
    std::string key;
    json others;
  };
  const std::vector<Target> targets = {
      {"set_window_decorations", "decorations", json::object()},
      {"start_http_server", "port", json::object()},
      {"upload_photo", "request", json::object()},
      {"create_mat_board", "request", json::object()},
      {"record_print_operation", "request", json::object()},
      {"print_photo_cross_platform", "settings", {{"imageBase64", ""}}},
  };
  testing::FakeApp app;
  const auto window = app.add_window("main");
  for (const auto& target : targets) {
    for (const auto& text : texts) {
      SCOPED_TRACE(target.command + " " + text.value);
      auto args = target.others;
      args[target.key] = text.value;
      const auto answer =
          testing::call_and_wait(invoke_handler, app, target.command, std::move(args), window);
      ASSERT_FALSE(answer.resolved);
      EXPECT_TRUE(core::is_valid_utf8(answer.rejection));
      EXPECT_NE(answer.rejection.find("\"" + text.shown + "\"... (" +
                                      std::to_string(text.value.size()) + " bytes)"),
                std::string::npos)
          << answer.rejection;
    }
  }
  EXPECT_EQ(testing::call_and_wait(invoke_handler, app, "get_platform_info", json::object()).value,
            "linux");
}

}  // namespace
}  // namespace velmora::lib
