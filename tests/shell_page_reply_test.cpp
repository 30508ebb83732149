#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "shell/gtk/page_reply.h"
#include "shell/gtk/page_scripts.h"

namespace velmora::shell::gtk {
namespace {

// The page's bridge script in a bare script context: its message handler answers every call with
// the envelope under test, as the web view hands it over.
class PageBridge {
 public:
  PageBridge() : context_(jsc_context_new()) {
    run("var window = globalThis;"
        "var document = { addEventListener() {}, documentElement: { style: {} } };"
        "window.webkit = { messageHandlers: { velmora: {"
        "  postMessage: (m) => { globalThis.sent = m; return Promise.resolve(globalThis.answer); }"
        "} } };"
        "var crypto = { randomUUID: () => 'name-1' };"
        "globalThis.served = { ok: true, text: () => Promise.resolve(globalThis.servedText) };"
        "var fetch = (path, init) => {"
        "  globalThis.fetched = [path, init?.method ?? 'GET', init?.body?.length ?? 0];"
        "  return globalThis.served ? Promise.resolve(globalThis.served) : Promise.reject(1); };"
        "var show = (how, v) => `${how} ${v === null ? 'null' : typeof v} ${JSON.stringify(v)}`;");
    run(std::string(kBridgeScript));
  }
  ~PageBridge() { g_object_unref(context_); }
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;

  // What the page's call settles to: "resolved " or "rejected " and the value's JSON text, with
  // "object" or "string" and so on before it for the value's type.
  std::string settle(bool ok, const std::string& payload, PayloadKind kind, bool fetch = false,
                     const std::string& args = "undefined") {
    JSCValue* envelope = reply_envelope(context_, ok, payload, kind, fetch);
    jsc_context_set_value(context_, "answer", envelope);
    g_object_unref(envelope);
    run("globalThis.settled = 'pending';"
        "window.__velmora.invoke('get_all_photos', " +
        args +
        ").then("
        "  (v) => { globalThis.value = v; globalThis.settled = show('resolved', v); },"
        "  (e) => { globalThis.settled = show('rejected', e); });");
    return run("globalThis.settled");
  }

  std::string run(const std::string& code) {
    JSCValue* value =
        jsc_context_evaluate(context_, code.c_str(), static_cast<gssize>(code.size()));
    if (JSCException* exception = jsc_context_get_exception(context_)) {
      ADD_FAILURE() << jsc_exception_get_message(exception);
      jsc_context_clear_exception(context_);
    }
    char* text = jsc_value_to_string(value);
    std::string result(text);
    g_free(text);
    g_object_unref(value);
    return result;
  }

 private:
  JSCContext* context_;
};

struct ReplyCase {
  bool ok;
  std::string payload;
  PayloadKind kind;
  std::string settles_to;
};

TEST(PageReply, JsonTextReachesThePageAsValuesAndTextsStayTexts) {
  const std::vector<ReplyCase> cases = {
      {true, R"([{"id":"a","width":6000,"score":null,"tags":["x"]},{"nested":{"f":914.39996}}])",
       PayloadKind::json,
       R"(resolved object [{"id":"a","width":6000,"score":null,"tags":["x"]},{"nested":{"f":914.39996}}])"},
      {true, "null", PayloadKind::json, "resolved null null"},
      {true, "3", PayloadKind::json, "resolved number 3"},
      {true, "true", PayloadKind::json, "resolved boolean true"},
      {true, R"("windows")", PayloadKind::json, R"(resolved string "windows")"},
      // Escapes as the JSON writers emit them: quote, backslash, control characters.
      {true, R"({"name":"a \"b\" \\ c\n\t\u0001"})", PayloadKind::json,
       R"(resolved object {"name":"a \"b\" \\ c\n\t\u0001"})"},
      // Non-ASCII text as UTF-8 in the payload, beyond the basic plane too.
      {true, "{\"name\":\"\xC3\xA9t\xC3\xA9 \xE6\xBC\xA2 \xF0\x9F\x93\xB7\"}", PayloadKind::json,
       "resolved object {\"name\":\"\xC3\xA9t\xC3\xA9 \xE6\xBC\xA2 \xF0\x9F\x93\xB7\"}"},
      {true, "{\"name\":\"\\u00e9 \\ud83d\\udcf7 \xE2\x80\xA8\"}", PayloadKind::json,
       "resolved object {\"name\":\"\xC3\xA9 \xF0\x9F\x93\xB7 \xE2\x80\xA8\"}"},
      // A text that looks like JSON is still a text: a file's contents are not parsed.
      {true, R"({"a":1})", PayloadKind::text, R"(resolved string "{\"a\":1}")"},
      {true, "", PayloadKind::text, R"(resolved string "")"},
      {true, "\xF0\x9F\x93\xB7 \"q\"", PayloadKind::text,
       "resolved string \"\xF0\x9F\x93\xB7 \\\"q\\\"\""},
      // Rejections carry the error text itself.
      {false, "Failed to read file /x: No such file (2)", PayloadKind::text,
       R"~(rejected string "Failed to read file /x: No such file (2)")~"},
      {false, "null", PayloadKind::text, R"(rejected string "null")"},
  };
  PageBridge page;
  for (const auto& c : cases) {
    EXPECT_EQ(page.settle(c.ok, c.payload, c.kind), c.settles_to) << c.payload;
  }
}

TEST(PageReply, AListingOfTenThousandRowsArrivesWhole) {
  std::string listing = "[";
  for (int i = 0; i < 10000; ++i) {
    if (i != 0) listing += ',';
    listing += "{\"id\":\"" + std::to_string(i) + "\",\"original_name\":\"\xC3\xA9t\xC3\xA9.JPG\"}";
  }
  listing += ']';
  PageBridge page;
  page.settle(true, listing, PayloadKind::json);
  EXPECT_EQ(page.run("value.length"), "10000");
  EXPECT_EQ(page.run("value[9999].id + ' ' + value[9999].original_name"),
            "9999 \xC3\xA9t\xC3\xA9.JPG");
}

TEST(PageReply, BytesThatAreNotUtf8BecomeTheReplacementCharacter) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(valid_utf8(bytes), text) << bytes;

  PageBridge page;
  EXPECT_EQ(page.settle(true, valid_utf8("{\"name\":\"IMG\xFF.JPG\"}"), PayloadKind::json),
            "resolved object {\"name\":\"IMG\xEF\xBF\xBD.JPG\"}");
}

// Texts beyond the bound cross through the application's scheme: a call's text is posted under a
// name its message carries, and an answer that names its text is fetched.
TEST(PageReply, LargeCallsAndAnswersCrossThroughTheScheme) {
  PageBridge page;
  page.settle(true, "1", PayloadKind::json, false, "{ pad: 'p'.repeat(262000) }");
  EXPECT_EQ(page.run("typeof fetched"), "undefined") << "a call within the bound is a message";
  EXPECT_EQ(page.run("sent.length > 262000"), "true");

  page.settle(true, "1", PayloadKind::json, false, "{ pad: 'p'.repeat(300000) }");
  EXPECT_EQ(page.run("fetched.join(' ')"), "/call-text/name-1 POST 300042");
  EXPECT_EQ(page.run("sent"), R"({"posted":"name-1"})");

  struct Case {
    bool ok;
    PayloadKind kind;
    std::string served;
    std::string settles_to;
  };
  const std::vector<Case> cases = {
      {true, PayloadKind::json, R"({"rows":[1,2]})", R"(resolved object {"rows":[1,2]})"},
      {true, PayloadKind::text, R"({"a":1})", R"(resolved string "{\"a\":1}")"},
      {false, PayloadKind::text, "Failed to read file", R"(rejected string "Failed to read file")"},
  };
  for (const auto& c : cases) {
    page.run("globalThis.servedText = " + nlohmann::json(c.served).dump());
    EXPECT_EQ(page.settle(c.ok, "answer-7", c.kind, true), c.settles_to) << c.served;
    EXPECT_EQ(page.run("fetched.join(' ')"), "/answer-text/answer-7 GET 0");
  }
  page.run("globalThis.served = { ok: false }");
  EXPECT_EQ(page.settle(true, "answer-8", PayloadKind::json, true),
            R"(rejected string "the application could not be reached")");
  page.run("globalThis.served = null");
  EXPECT_EQ(page.settle(true, "answer-9", PayloadKind::json, true),
            R"(rejected string "the application could not be reached")");
}

// A worker's large text is posted by the worker itself; the page's call only names it.
TEST(PageReply, ACallNamesTheTextsPostedForItsArguments) {
  PageBridge page;
  page.settle(true, "1", PayloadKind::json);
  EXPECT_EQ(page.run("sent"), R"({"cmd":"get_all_photos","args":{}})");
  page.run("window.__velmora.invoke('print', { settings: 1 }, { imageBase64: 'page-1' })");
  EXPECT_EQ(page.run("sent"),
            R"({"cmd":"print","args":{"settings":1},"postedArgs":{"imageBase64":"page-1"}})");
}

}  // namespace
}  // namespace velmora::shell::gtk
