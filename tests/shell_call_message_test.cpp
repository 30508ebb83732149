/*
 * Checks how parse_call turns a message from the page into a command and its arguments, or into an
 * error text. A message carries its call inline, names a posted text that holds the whole call, or
 * names posted texts for single arguments. PostedTexts plays the store: its taker is handed to
 * parse_call, which draws the named texts through it. outcome then flattens the result to one
 * string, so that a table row can state success and failure alike.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shell/gtk/call_message.h"

namespace velmora::shell::gtk {
namespace {

// Texts posted to the scheme, each taken once as the real store takes them.
struct PostedTexts {
  std::map<std::string, std::string, std::less<>> texts;
  // The callback holds a pointer to this object, so the store must outlive every use of it.
  TakePosted taker() {
    return [this](std::string_view name) -> std::optional<std::string> {
      auto found = texts.find(name);
      if (found == texts.end()) return std::nullopt;
      // Moved out before the erase, which destroys the map's node and the string in it.
      std::string text = std::move(found->second);
      texts.erase(found);
      return text;
    };
  }
};

std::string outcome(const core::Result<CallMessage>& call) {
  // The dump lists keys in sorted order: imageBase64 comes before settings, though the message
  // gives settings first.
  return call ? call->command + " " + call->args.dump() : "error: " + call.error();
}

TEST(CallMessage, PostedTextsStandForTheCallOrItsArguments) {
  struct Case {
    std::string message;
    std::string outcome;
  };
  const std::vector<Case> cases = {
      {R"({"cmd":"get_all_photos"})", "get_all_photos {}"},
      {R"({"cmd":"print","args":{"settings":{"copies":1}},"postedArgs":{"imageBase64":"page-1"}})",
       R"(print {"imageBase64":"/9j/AAA=","settings":{"copies":1}})"},
      {R"({"cmd":"print","postedArgs":{"imageBase64":"page-1"}})",
       R"(print {"imageBase64":"/9j/AAA="})"},
      {R"({"cmd":"print","args":{"imageBase64":"old"},"postedArgs":{"imageBase64":"page-1"}})",
       R"(print {"imageBase64":"/9j/AAA="})"},
      {R"({"cmd":"print","args":{},"postedArgs":{"imageBase64":"page-2"}})",
       "error: a posted argument was not found"},
      {R"({"cmd":"print","args":{},"postedArgs":{"imageBase64":7}})",
       "error: a call's posted arguments must name posted texts"},
      {R"({"cmd":"print","args":{},"postedArgs":["page-1"]})",
       "error: a call's posted arguments must name posted texts"},
      {R"({"cmd":"print","args":[1],"postedArgs":{"imageBase64":"page-1"}})",
       "error: a call's posted arguments must name posted texts"},
      {R"({"posted":"call-1"})", R"(print {"imageBase64":"/9j/AAA="})"},
      {R"({"posted":"call-2"})", "error: the posted call was not found"},
      {R"({"posted":7})", "error: a call must be a JSON object with a command name"},
      {R"({"args":{}})", "error: a call must be a JSON object with a command name"},
      {"not json", "error: a call must be a JSON object with a command name"},
  };
  for (const auto& c : cases) {
    // Built anew for each case, since a taken text is gone: one shared store would leave page-1 to
    // the first case that asks for it.
    PostedTexts posted{{{"page-1", "/9j/AAA="},
                        {"call-1", R"({"cmd":"print","postedArgs":{"imageBase64":"page-1"}})"}}};
    EXPECT_EQ(outcome(parse_call(c.message, posted.taker())), c.outcome) << c.message;
  }
}

TEST(CallMessage, APostedArgumentIsTakenOnce) {
  PostedTexts posted{{{"page-1", "/9j/AAA="}}};
  const std::string message = R"({"cmd":"print","postedArgs":{"imageBase64":"page-1"}})";
  EXPECT_TRUE(parse_call(message, posted.taker()));
  EXPECT_TRUE(posted.texts.empty());
  // The same message fails the second time, because the first call emptied the store.
  EXPECT_EQ(outcome(parse_call(message, posted.taker())), "error: a posted argument was not found");
}

TEST(CallMessage, ALoneSurrogateIsReplacedRatherThanRefused) {
  PostedTexts posted;
  // In the raw string the escape reaches the JSON parser as written; half of a surrogate pair has
  // no UTF-8 form, so U+FFFD, the bytes EF BF BD, stands in its place.
  const auto call = parse_call(R"({"cmd":"rename","args":{"name":"a\ud800b"}})", posted.taker());
  ASSERT_TRUE(call);
  // Split in two because a hex escape takes every hex digit after it, and the letter b is one.
  EXPECT_EQ(call->args["name"],
            "a\xEF\xBF\xBD"
            "b");
}

}  // namespace
}  // namespace velmora::shell::gtk
