/*
 * Checks the pass that runs over JSON text before parsing and turns unpaired UTF-16 surrogate
 * escapes into U+FFFD. Its output goes through the real parser, so the tests judge the value a
 * reader ends up with. Text with broken escapes has to come back unchanged.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/json_escapes.h"

namespace velmora::core {
namespace {

// What JSON.stringify writes for call arguments, and what the reader then makes of them.
TEST(LoneSurrogates, AreReplacedAndEverythingElseIsLeftAsItStands) {
  const struct {
    const char* title;
    std::string sent;
    std::string read;  // the argument's value, as UTF-8
  } cases[] = {
      {"lone high", R"({"a":"x\ud800y"})", "x\xEF\xBF\xBDy"},
      {"lone low", R"({"a":"\udc00"})", "\xEF\xBF\xBD"},
      {"high at the end", R"({"a":"x\uD83D"})", "x\xEF\xBF\xBD"},
      {"two highs", R"({"a":"\ud83d\ud83d\ude00"})", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {"low before high", R"({"a":"\ude00\ud83d"})", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a pair", R"({"a":"\ud83d\ude00"})", "\xF0\x9F\x98\x80"},
      {"an escaped backslash before u", R"({"a":"\\ud800"})", "\\ud800"},
      {"other escapes", R"({"a":"\"\n\u00e9\\"})", "\"\n\xC3\xA9\\"},
  };
  for (const auto& c : cases) {
    // With exceptions turned off, a parse failure shows up as a discarded value.
    const auto parsed = nlohmann::json::parse(replace_lone_surrogates(c.sent), nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << c.title;
    EXPECT_EQ(parsed["a"].get<std::string>(), c.read) << c.title;
  }
}

TEST(LoneSurrogates, BrokenTextStaysBroken) {
  for (const std::string text : {R"({"a":"\u12"})", R"({"a":"x\)", "\\", R"({"a":"\uzzzz"})"}) {
    EXPECT_EQ(replace_lone_surrogates(text), text);
  }
}

}  // namespace
}  // namespace velmora::core
