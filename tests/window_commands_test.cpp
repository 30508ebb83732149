/*
 * Runs the window commands through the real command table against a fake application and checks
 * both the answer and the operations the windows recorded. Title bar commands must reach the
 * window labelled "main" whoever calls, while decorations and the file chooser must reach the
 * caller. Most tests therefore add a second window and check that the other one recorded nothing.
 * Failures are scripted by setting `fail_with` on a window.
 */
#include "app/window_commands.h"

#include <gtest/gtest.h>

#include "app/command_table.h"
#include "support/fake_app.h"

namespace velmora::lib {
namespace {

using nlohmann::json;
using testing::FakeApp;
using Ops = std::vector<std::string>;

// Without a caller the call carries a null window, which suits commands that do not depend on who
// calls.
testing::Answer call(FakeApp& app, const std::string& command, json args = json::object(),
                     std::shared_ptr<shell::Window> caller = nullptr) {
  return testing::call_and_wait(invoke_handler, app, command, std::move(args), std::move(caller));
}

TEST(WindowCommands, TitleBarCommandsActOnMainWhicheverWindowCalls) {
  const std::vector<std::pair<std::string, Ops>> cases = {
      {"close_window", {"close"}},
      {"minimize_window", {"minimize"}},
      {"toggle_maximize", {"maximize"}},
  };
  for (const auto& [command, expected] : cases) {
    // A fresh application for each command keeps the recorded operations of one case out of the
    // next.
    FakeApp app;
    auto main = app.add_window("main");
    auto splash = app.add_window("splashscreen");
    const auto answer = call(app, command, json::object(), splash);
    EXPECT_TRUE(answer.resolved) << command << ": " << answer.rejection;
    EXPECT_EQ(answer.value, nullptr);
    EXPECT_EQ(main->operations(), expected) << command;
    EXPECT_TRUE(splash->operations().empty()) << command;
  }
}

TEST(WindowCommands, TitleBarCommandsWithoutMainAnswerMainWindowNotFound) {
  for (const char* command : {"close_window", "minimize_window", "toggle_maximize"}) {
    FakeApp app;
    auto splash = app.add_window("splashscreen");
    const auto answer = call(app, command, json::object(), splash);
    EXPECT_FALSE(answer.resolved);
    EXPECT_EQ(answer.rejection, "Main window not found") << command;
    // The calling window must not serve as a fallback when "main" is missing.
    EXPECT_TRUE(splash->operations().empty());
  }
}

TEST(WindowCommands, ToggleMaximizeAlternates) {
  FakeApp app;
  auto main = app.add_window("main");
  ASSERT_TRUE(call(app, "toggle_maximize").resolved);
  EXPECT_TRUE(main->maximized);
  ASSERT_TRUE(call(app, "toggle_maximize").resolved);
  EXPECT_FALSE(main->maximized);
  // The first toggle finds the window not maximized and the second finds it maximized. Exactly two
  // entries are expected because the fake does not record the state query.
  EXPECT_EQ(main->operations(), (Ops{"maximize", "unmaximize"}));
}

TEST(WindowCommands, ShellFailuresAreAnsweredWithTheShellsText) {
  for (const char* command : {"close_window", "minimize_window", "toggle_maximize"}) {
    FakeApp app;
    auto main = app.add_window("main");
    // This makes the state query fail as well as the operations, so for `toggle_maximize` the same
    // text comes back whichever step fails first.
    main->fail_with = "the window no longer exists";
    const auto answer = call(app, command);
    EXPECT_FALSE(answer.resolved);
    EXPECT_EQ(answer.rejection, "the window no longer exists") << command;
    EXPECT_FALSE(main->maximized);
  }
}

TEST(WindowCommands, DecorationsChangeOnlyTheCallingWindow) {
  FakeApp app;
  auto main = app.add_window("main");
  auto splash = app.add_window("splashscreen");
  ASSERT_TRUE(call(app, "set_window_decorations", {{"decorations", false}}, splash).resolved);
  EXPECT_FALSE(splash->decorations);
  EXPECT_TRUE(main->decorations);
  ASSERT_TRUE(call(app, "set_window_decorations", {{"decorations", true}}, splash).resolved);
  EXPECT_TRUE(splash->decorations);
  // The decorations flag alone could hide a change made and undone on "main"; an empty list shows
  // that no operation was recorded there.
  EXPECT_TRUE(main->operations().empty());

  const auto bad = call(app, "set_window_decorations", {{"decorations", "no"}}, splash);
  EXPECT_FALSE(bad.resolved);
  // A string where a boolean belongs must be rejected with a text naming the argument; the rest of
  // the wording is left open.
  EXPECT_NE(bad.rejection.find("decorations"), std::string::npos) << bad.rejection;
  // Set last, since from here on each operation on this window fails.
  splash->fail_with = "cannot decorate";
  EXPECT_EQ(call(app, "set_window_decorations", {{"decorations", true}}, splash).rejection,
            "cannot decorate");
}

// The page's file chooser is opened from a script the shell evaluates in the calling window.
TEST(WindowCommands, PageFileChooserOpensInTheCallingWindow) {
  FakeApp app;
  auto main = app.add_window("main");
  auto splash = app.add_window("splashscreen");
  ASSERT_TRUE(call(app, "open_page_file_chooser", json::object(), main).resolved);
  // The script tests that the page's dispatch function exists before calling it, so it does
  // nothing on a page that has not defined it. The "eval:" prefix comes from the fake window.
  EXPECT_EQ(main->operations(),
            (std::vector<std::string>{"eval:window.__velmora_dispatch&&window.__velmora_dispatch("
                                      "\"open-file-chooser\",null);"}));
  EXPECT_TRUE(splash->operations().empty());
  main->fail_with = "the window no longer exists";
  EXPECT_EQ(call(app, "open_page_file_chooser", json::object(), main).rejection,
            "the window no longer exists");
}

TEST(WindowCommands, PlatformIsLinuxWhateverTheArguments) {
  FakeApp app;
  for (const char* command : {"get_platform_info", "get_current_platform"}) {
    // Null arguments are included because these commands must answer even when no argument object
    // is given.
    for (const json& args : {json::object(), json{{"os", "windows"}}, json(nullptr)}) {
      const auto answer = call(app, command, args);
      EXPECT_TRUE(answer.resolved) << command;
      EXPECT_EQ(answer.value, "linux");
    }
  }
}

TEST(WindowCommands, MainThreadCommandsAnswerBeforeDeliveryReturns) {
  FakeApp app;
  app.add_window("main");
  for (const char* command : {"close_window", "get_platform_info"}) {
    auto pending = testing::make_call(command, json::object());
    shell::deliver_call(invoke_handler, app, std::move(pending.call));
    // A zero wait only polls, so the future is ready here only if the answer came while
    // `deliver_call` was running. The assertion also keeps `get()` below from blocking.
    ASSERT_EQ(pending.answer.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    // The responder stores the id of the thread that answered, which must be the one that
    // delivered the call.
    EXPECT_EQ(pending.answer.get().thread, std::this_thread::get_id()) << command;
  }
}

TEST(WindowCommands, UnknownCommandIsRejectedNamingIt) {
  FakeApp app;
  const auto answer = call(app, "format_disk");
  EXPECT_FALSE(answer.resolved);
  EXPECT_NE(answer.rejection.find("format_disk"), std::string::npos);
}

TEST(SecondInstance, BringsMainForwardWithoutShowingIt) {
  FakeApp app;
  auto main = app.add_window("main");
  on_second_instance(app, {"/photos/a.jpg"}, "/home");
  // The exact list also rules out a "show" operation, and neither the file argument nor the folder
  // leads to a further one.
  EXPECT_EQ(main->operations(), (Ops{"unminimize", "set_focus"}));

  FakeApp empty;
  // With no window added, the lookup of "main" gives null, and the function must return without
  // using it.
  on_second_instance(empty, {}, "/");
  SUCCEED() << "no main window is not an error";
}

}  // namespace
}  // namespace velmora::lib
