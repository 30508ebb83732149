/*
 * Runs the printing commands against a test CUPS scheduler and compares answers, rejection texts,
 * job numbers and opened URLs with fixed expectations. A test passes JSON arguments to call, which
 * gives handle and the fake app to the waiting helper; handle then dispatches through the printing
 * table. The fixture asks for the scheduler before a test body runs and supplies the fake app
 * whose list of opened URLs the preference tests read. Those tests also replace PATH or the
 * session bus address for their own scope, so the outcome follows from what they set up and not
 * from the desktop they run on.
 */
#include "printing/commands.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/dispatch.h"
#include "icc_fixtures.h"
#include "support/fake_app.h"
#include "test_cups.h"
#include "test_images.h"

namespace velmora::printing {
namespace {

using nlohmann::json;
using testing::Answer;
using testing::FakeApp;
using testing::TestCups;

bool handle(shell::App& app, shell::Call& call) {
  // Built on the first call and kept until the program exits, so the rows stay in place for work
  // on other threads. C++ makes the initialization of a local static thread-safe.
  static const std::vector<lib::Command> table = printing_commands();
  return lib::dispatch(table, app, call);
}

// Takes the arguments by value, so a test can pass a row of its constant case table and still read
// that row afterwards.
Answer call(FakeApp& app, const std::string& command, json args) {
  return testing::call_and_wait(handle, app, command, std::move(args));
}

// Complete settings for a Letter sheet: 215.9 × 279.4 mm is 8.5 × 11 inches, and the border is one
// inch. A new object is returned on each call, so a test can change its copy freely.
json letter_settings() {
  return {{"printer_name", "test-ipp"},
          {"paper_width_mm", 215.9},
          {"paper_height_mm", 279.4},
          {"border_mm", 25.4},
          {"color_mode", "RGB"},
          {"orientation", "Portrait"},
          {"fit_mode", "Fill"},
          {"brightness", 0},
          {"contrast", 0},
          {"saturation", 0},
          {"print_brightness_compensation", 15}};
}

// An environment variable set (or removed, with null) for the scope.
class ScopedEnv {
 public:
  // Keeps the pointer to the name, not a copy, so the name has to outlive the object; the tests
  // pass string literals. The old value is copied before the change, because setenv and unsetenv
  // may invalidate what getenv returned.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    // The last argument, 1, makes setenv replace an existing value; with 0 a PATH that is already
    // set would stay as it was.
    value != nullptr ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { previous_ ? ::setenv(name_, previous_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  // Without a value when the variable was not set, which is different from set but empty: the
  // destructor then removes the variable instead of leaving an empty one.
  std::optional<std::string> previous_;
};

class PrintingCommands : public ::testing::Test {
 protected:
  // Asked for before the body runs, because a command talks to the scheduler without going through
  // TestCups, and a body may dispatch one before it mentions TestCups itself.
  void SetUp() override { TestCups::get(); }
  // GoogleTest builds a new fixture for each test, so URLs and a failure set in one test do not
  // reach the next.
  FakeApp app_;
};

TEST_F(PrintingCommands, TableHasTheSevenCommandsOnTheirThreads) {
  const auto rows = printing_commands();
  std::vector<std::pair<std::string, bool>> seen;
  for (const auto& row : rows) seen.emplace_back(std::string(row.name), row.runs_on_main_thread());
  // Compared as an ordered list of name and thread, so a command that is added, dropped, moved in
  // the table or moved to the other thread fails here. Only opening the settings runs on the main
  // thread.
  const std::vector<std::pair<std::string, bool>> expected = {
      {"print_photo_cross_platform", false},
      {"check_print_cross_platform", false},
      {"get_printers_cross_platform", false},
      {"get_printer_dpi_cross_platform", false},
      {"get_default_printer_cross_platform", false},
      {"is_printer_available_cross_platform", false},
      {"open_printer_settings", true}};
  EXPECT_EQ(seen, expected);
}

TEST_F(PrintingCommands, PrintReadsItsArgumentsFirstAndAnswersNull) {
  const std::string page = testing::base64_of(testing::jpeg_of(testing::pattern_rgb(64, 64)));
  const int before = TestCups::get().last_job_id();
  struct Case {
    std::string label;
    json args;
    std::string rejection;  // empty: resolved with null
  };
  // The elements are null, so if they were read before the length was checked, the message would
  // complain about a value and not about the length 15.
  json fifteen = json::array();
  for (int i = 0; i < 15; ++i) fifteen.push_back(nullptr);
  json brightness_fraction = letter_settings();
  // Still a valid JSON number in otherwise complete settings, so the rejection can only come from
  // the fraction.
  brightness_fraction["brightness"] = 1.5;
  // The last case has sound settings and fails on the image alone: the colon, semicolon and comma
  // of a data URL are outside the base64 alphabet.
  const std::vector<Case> cases = {
      {"no image",
       {{"settings", letter_settings()}},
       "invalid argument `imageBase64` of command `print_photo_cross_platform`"},
      {"settings missing a field",
       {{"imageBase64", page}, {"settings", {{"printer_name", "x"}}}},
       "invalid argument `settings` of command `print_photo_cross_platform`: PrintSettings: "
       "missing field `paper_width_mm`"},
      {"fifteen values",
       {{"imageBase64", page}, {"settings", fifteen}},
       "invalid argument `settings` of command `print_photo_cross_platform`: PrintSettings: "
       "invalid length 15"},
      {"fractional brightness",
       {{"imageBase64", page}, {"settings", brightness_fraction}},
       "invalid argument `settings` of command `print_photo_cross_platform`: PrintSettings, field "
       "`brightness`"},
      {"prefixed image",
       {{"imageBase64", "data:image/jpeg;base64," + page}, {"settings", letter_settings()}},
       "Failed to decode base64 image: "},
  };
  for (const auto& c : cases) {
    const Answer answer = call(app_, "print_photo_cross_platform", c.args);
    ASSERT_FALSE(answer.resolved) << c.label;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // the rejection may go on with details after the expected text.
    EXPECT_EQ(answer.rejection.rfind(c.rejection, 0), 0u) << c.label << ": " << answer.rejection;
  }
  EXPECT_EQ(TestCups::get().last_job_id(), before);

  const Answer printed = call(app_, "print_photo_cross_platform",
                              {{"imageBase64", page}, {"settings", letter_settings()}});
  ASSERT_TRUE(printed.resolved) << printed.rejection;
  EXPECT_TRUE(printed.value.is_null());
  // Job numbers count over all of the scheduler's queues, so the new job's is only known to be
  // higher.
  const int job = TestCups::get().last_job_id();
  EXPECT_GT(job, before);
  TestCups::get().wait_for_job(job);
}

// The check a print makes before anything is read or composed: each cause in words the user can
// act on, and never a job.
TEST_F(PrintingCommands, CheckBeforePrintingNamesWhatStandsInTheWay) {
  const std::filesystem::path home = TestCups::get().value("CUPS_TEST_HOME");
  const std::filesystem::path notes = home / "check-notes.icc";
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before a command reads the file.
  std::ofstream(notes) << "not a profile\n";
  const std::filesystem::path rgb = home / "check-printer.icc";
  testing::write_clut_printer_profile(rgb);
  const std::filesystem::path grey = home / "check-grey.icc";
  testing::write_grey_profile(grey);
  // Ghostscript's, as a user finds it on the system.
  const std::string cmyk = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
  // This file is not created, so opening it gives ENOENT, the error code 2 at the end of the
  // expected message.
  const std::string missing = (home / "missing.icc").string();
  struct Case {
    std::string label;
    json settings;
    std::string rejection;  // empty: the print can go
  };
  // Replaces the keys that letter_settings has, such as paper_width_mm, and adds those it lacks,
  // such as printer_icc_path. Each case thus differs from a printable page only in what it names.
  const auto with = [](json changes) {
    json settings = letter_settings();
    settings.update(changes);
    return settings;
  };
  // 508 × 762 mm is refused by one queue and accepted by the other, so the verdict depends on the
  // printer and not on the size alone. Sizes appear without needless decimals: a width of 0 with
  // the height left at 279.4 reads "0 × 279.4 mm".
  const std::vector<Case> cases = {
      {"Letter on the Letter queue", letter_settings(), ""},
      {"20 x 30 inches on the Letter queue",
       with({{"paper_width_mm", 508}, {"paper_height_mm", 762}}),
       "printer test-ipp does not take 508 × 762 mm paper"},
      {"20 x 30 inches on the poster queue",
       with({{"printer_name", "test-poster"}, {"paper_width_mm", 508}, {"paper_height_mm", 762}}),
       ""},
      {"no paper", with({{"paper_width_mm", 0}}), "0 × 279.4 mm is not a paper size"},
      {"blank printer", with({{"printer_name", " \t"}}), "Printer name is required"},
      {"unknown printer", with({{"printer_name", "gone-printer"}}),
       "printer gone-printer is not installed; choose another printer"},
      {"RGB printer profile", with({{"printer_icc_path", rgb.string()}}), ""},
      {"CMYK profile", with({{"printer_icc_path", cmyk}}),
       "the profile " + cmyk + " is a CMYK profile; choose an RGB printer profile"},
      {"grey profile", with({{"printer_icc_path", grey.string()}}),
       "the profile " + grey.string() + " is a grey profile; choose an RGB printer profile"},
      {"text as profile", with({{"printer_icc_path", notes.string()}}),
       "the file " + notes.string() + " is not an ICC profile; choose an RGB printer profile"},
      {"missing profile", with({{"printer_icc_path", missing}}),
       "the profile " + missing + " cannot be read: No such file or directory (error code 2)"},
  };
  auto& cups = TestCups::get();
  const int before = cups.last_job_id();
  // One case that resolves addresses the poster queue, so its last job is noted as well; a check
  // that succeeds must leave both numbers as they were.
  const int poster_before = cups.last_job_id("test-poster");
  for (const auto& c : cases) {
    const Answer answer = call(app_, "check_print_cross_platform", {{"settings", c.settings}});
    if (c.rejection.empty()) {
      ASSERT_TRUE(answer.resolved) << c.label << ": " << answer.rejection;
      EXPECT_TRUE(answer.value.is_null()) << c.label;
    } else {
      // An unexpected success shows up as "(resolved)" in the failure message. Unlike in the print
      // test, the whole text has to match.
      EXPECT_EQ(answer.resolved ? "(resolved)" : answer.rejection, c.rejection) << c.label;
    }
  }
  EXPECT_EQ(cups.last_job_id(), before);
  EXPECT_EQ(cups.last_job_id("test-poster"), poster_before);
  for (const auto& file : {notes, rgb, grey}) std::filesystem::remove(file);
}

TEST_F(PrintingCommands, QueriesAnswerJsonInTheRecordsFieldOrder) {
  const Answer printers = call(app_, "get_printers_cross_platform", json::object());
  ASSERT_TRUE(printers.resolved) << printers.rejection;
  ASSERT_EQ(printers.value.size(), 7u);  // the test scheduler's queues
  // The answer is ordered JSON, which iterates in insertion order. Plain nlohmann::json would sort
  // the keys and put "comment" first.
  std::vector<std::string> keys;
  for (const auto& item : printers.value[0].items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "status", "is_default", "driver_name",
                                            "port_name", "location", "comment"}));
  EXPECT_EQ(printers.value[0]["status"], "Ready");

  const Answer fallback = call(app_, "get_default_printer_cross_platform", json::object());
  ASSERT_TRUE(fallback.resolved);
  EXPECT_EQ(fallback.value["name"], "test-ipp");

  const Answer dpi = call(app_, "get_printer_dpi_cross_platform", {{"printerName", "test-ipp"}});
  ASSERT_TRUE(dpi.resolved) << dpi.rejection;
  EXPECT_EQ(dpi.value, nlohmann::ordered_json::array({600, 600}));

  const Answer available =
      call(app_, "is_printer_available_cross_platform", {{"printerName", "test-ipp"}});
  ASSERT_TRUE(available.resolved);
  EXPECT_EQ(available.value, true);

  // The key is absent altogether. Only the argument's name is looked for in the rejection, so its
  // wording may change.
  const Answer no_name = call(app_, "get_printer_dpi_cross_platform", json::object());
  EXPECT_FALSE(no_name.resolved);
  EXPECT_NE(no_name.rejection.find("printerName"), std::string::npos);

  // Has to come after the queries that need test-ipp, since the calls below go to a server without
  // printers. Having none is not an error: the list is an empty array and the default printer is
  // null.
  testing::ScopedServer empty(TestCups::get().value("CUPS_TEST_EMPTY_SERVER"));
  EXPECT_EQ(call(app_, "get_printers_cross_platform", json::object()).value,
            nlohmann::ordered_json::array());
  const Answer none = call(app_, "get_default_printer_cross_platform", json::object());
  ASSERT_TRUE(none.resolved);
  EXPECT_TRUE(none.value.is_null());
}

TEST_F(PrintingCommands, PreferencesOpenTheSchedulersPagesWithoutAConfigurationTool) {
  // Null removes the variable, so the session bus address of the desktop running the test is not
  // inherited.
  const ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
  const auto empty_path = std::filesystem::path(TestCups::get().value("CUPS_TEST_HOME"));
  // PATH holds just the scheduler's home directory, so a configuration tool installed in the usual
  // places is not found by name.
  const ScopedEnv no_tools("PATH", empty_path.c_str());
  struct Case {
    std::string name, url;
  };
  // A name with visible characters is encoded but not trimmed: the leading space of " Photo
  // Printer" becomes %20. A name made of blanks counts as none and opens the list of printers. An
  // unknown printer still gets its page.
  const std::vector<Case> cases = {
      {"test-ipp", "http://localhost:631/printers/test-ipp"},
      {" Photo Printer", "http://localhost:631/printers/%20Photo%20Printer"},
      {"no-such-printer", "http://localhost:631/printers/no-such-printer"},
      {"", "http://localhost:631/printers/"},
      {" \t ", "http://localhost:631/printers/"},
  };
  for (const auto& c : cases) {
    const Answer answer = call(app_, "open_printer_settings", {{"printerName", c.name}});
    ASSERT_TRUE(answer.resolved) << c.name << ": " << answer.rejection;
    EXPECT_TRUE(answer.value.is_null());
    // Stops the test before back() is called on an empty list, which would be undefined.
    ASSERT_FALSE(app_.opened_urls().empty());
    EXPECT_EQ(app_.opened_urls().back(), c.url);
  }
  // Makes the fake app fail from here on. The two messages tell apart a failed printer page and a
  // failed list of printers.
  app_.open_url_failure = "no handler for http";
  EXPECT_EQ(call(app_, "open_printer_settings", {{"printerName", "test-ipp"}}).rejection,
            "Failed to open printer preferences: no handler for http");
  EXPECT_EQ(call(app_, "open_printer_settings", {{"printerName", ""}}).rejection,
            "Failed to open printers folder: no handler for http");
}

TEST_F(PrintingCommands, PreferencesWithoutANameStartTheInstalledConfigurationTool) {
  const ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
  const std::filesystem::path tools =
      std::filesystem::path(TestCups::get().value("CUPS_TEST_HOME")) / "tools";
  const std::filesystem::path started = tools / "started";
  std::filesystem::create_directories(tools);
  {
    // The enclosing block closes the stream before the script is used: Linux refuses to execute a
    // file that is still open for writing, and buffered text could be missing.
    std::ofstream script(tools / "system-config-printer");
    // Written aside and moved into place, so that the test never reads it half written.
    script << "#!/bin/sh\necho \"$#:$*\" > '" << started.string() << ".part' && /bin/mv '"
           << started.string() << ".part' '" << started.string() << "'\n";
  }
  // A file made by ofstream has no execute permission, and without it the script could not be
  // started.
  std::filesystem::permissions(tools / "system-config-printer", std::filesystem::perms::owner_all);
  // With tools as the only directory in PATH the script cannot find mv by name, hence its absolute
  // path there; echo is built into the shell.
  const ScopedEnv path("PATH", tools.c_str());
  const Answer answer = call(app_, "open_printer_settings", {{"printerName", " "}});
  ASSERT_TRUE(answer.resolved) << answer.rejection;
  // The answer does not tell whether the script has run yet, so the test polls for its file. After
  // a minute it gives up, the line read stays empty and the comparison below fails instead of
  // hanging.
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!std::filesystem::exists(started) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(started);
  std::string arguments;
  // The script writes the argument count, a colon and the arguments, so a blank name passed on to
  // the tool would read "1: " and not "0:".
  std::getline(in, arguments);
  EXPECT_EQ(arguments, "0:");  // started without arguments
  EXPECT_TRUE(app_.opened_urls().empty());
  std::filesystem::remove_all(tools);
}

// Stands for the printer configuration tool on a private session bus: owns its name and records
// the printers whose properties it was asked to show.
class FakeConfigurationTool {
 public:
  // Returns only once serve has registered the object and had its name request answered, so a
  // command called next can reach the tool. The wait tests ready_ itself and therefore also ends
  // if the notification came first.
  explicit FakeConfigurationTool(const std::string& address) {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    // Started in the body, when the mutex, condition and flags declared after thread_ are already
    // built.
    thread_ = std::thread([this, address] { serve(address); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ready_; });
  }
  // The thread uses the loop, the context and the members until serve returns, so it is joined
  // before anything is released.
  ~FakeConfigurationTool() {
    g_main_loop_quit(loop_);
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  // Returns a copy taken under the lock. After 30 seconds it returns what has arrived so far, so a
  // missing call shows as a failed comparison.
  std::vector<std::string> wait_for_calls(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(30), [&] { return shown_.size() >= count; });
    return shown_;
  }

 private:
  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                      const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                      gpointer self) {
    auto* tool = static_cast<FakeConfigurationTool*>(self);
    // Starts at 1 so that the 0 the test expects can only have come from the message.
    guint32 xid = 1;
    const gchar* name = nullptr;
    // The & in the format borrows the string from parameters without copying it, so name must not
    // be freed; the record below makes its own copy.
    if (g_str_equal(method, "PrinterPropertiesDialog"))
      g_variant_get(parameters, "(u&s)", &xid, &name);
    {
      std::lock_guard guard(tool->mutex_);
      tool->shown_.push_back(std::string(method) + "(" + std::to_string(xid) + ", " +
                             (name != nullptr ? name : "") + ")");
    }
    tool->changed_.notify_all();
    // Sends an empty reply, without which the caller would wait for its timeout. The call consumes
    // the invocation, so it must not be used afterwards.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  void serve(const std::string& address) {
    // GIO delivers method calls to the context that is the thread's default when the object is
    // registered. Pushed later, on_call would be queued on a context that loop_ does not run.
    g_main_context_push_thread_default(context_);
    // Opens a connection of its own and not the shared one from g_bus_get, so closing it below
    // affects no other user of the bus.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.fedoraproject.Config.Printing'>"
        "<method name='PrinterPropertiesDialog'><arg type='u' direction='in'/>"
        "<arg type='s' direction='in'/></method></interface></node>",
        nullptr);
    static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
    g_dbus_connection_register_object(bus, "/org/fedoraproject/Config/Printing",
                                      node->interfaces[0], &vtable, this, nullptr, nullptr);
    // The name is requested after the object is registered, so whoever finds the name also finds
    // the object behind it.
    GVariant* owned = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.fedoraproject.Config.Printing", 4u), nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (owned != nullptr) g_variant_unref(owned);
    {
      std::lock_guard guard(mutex_);
      ready_ = true;
    }
    changed_.notify_all();
    // Handles calls until the destructor quits the loop. The cleanup then runs on this same
    // thread, as popping the context requires.
    g_main_loop_run(loop_);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    g_dbus_node_info_unref(node);
    g_main_context_pop_thread_default(context_);
  }

  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ready_ = false;
  // Guarded by mutex_, like ready_: the bus thread appends and the test thread reads.
  std::vector<std::string> shown_;
};

TEST_F(PrintingCommands, PreferencesAskTheConfigurationToolOnTheSessionBus) {
  const std::string address = TestCups::get().value("CUPS_TEST_BUS");
  // Declared before the tool, so the variable changes before the tool's thread starts and is
  // restored only after that thread has ended.
  const ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", address.c_str());
  FakeConfigurationTool tool(address);
  const Answer answer = call(app_, "open_printer_settings", {{"printerName", " test-ipp"}});
  ASSERT_TRUE(answer.resolved) << answer.rejection;
  // The two spaces after the comma are the separator's own and the leading space of the name,
  // which must arrive untrimmed.
  EXPECT_EQ(tool.wait_for_calls(1),
            std::vector<std::string>{"PrinterPropertiesDialog(0,  test-ipp)"});
  EXPECT_TRUE(app_.opened_urls().empty());
}

}  // namespace
}  // namespace velmora::printing
