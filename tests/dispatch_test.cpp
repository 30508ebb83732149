/*
 * Tests how a call is matched to a command, how its arguments are read and how its reply travels
 * back. A table of small commands stands in for real ones, and each echoes what it received, so
 * the reply shows what the reader made of the arguments. Calls go through handle, which runs
 * dispatch on that table, and come back as an Answer with the value or rejection and the answering
 * thread. Synchronous commands finish inside dispatch, while asynchronous ones are tasks that
 * answer later from a worker.
 */
#include "app/dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_app.h"

namespace velmora::lib {
namespace {

using nlohmann::json;
using testing::Answer;
using testing::FakeApp;

// Carries no data. The tests only care whether it is registered, and state_name is what the
// rejection calls it.
struct SlotState {
  static constexpr std::string_view state_name = "SlotState";
};

// A record of sixteen fields, like the print settings a print call carries.
struct Job {
  std::string name;
  float f1 = 0, f2 = 0, f3 = 0, f4 = 0, f5 = 0;
  std::string s1, s2, s3;
  std::int32_t brightness = 0, i2 = 0, i3 = 0;
  // The optional fields may be missing from an object; the others, apart from their defaults in
  // C++, must be sent.
  std::optional<std::int32_t> dpi;
  std::optional<std::int32_t> o2, o3;
  std::optional<std::string> path;

  static constexpr std::string_view record_name = "Job";
  // Array arguments are matched to this order, so job_array below has to list its values in the
  // same sequence.
  static constexpr auto fields() {
    using core::field;
    return std::tuple{field("name", &Job::name), field("f1", &Job::f1),
                      field("f2", &Job::f2),     field("f3", &Job::f3),
                      field("f4", &Job::f4),     field("f5", &Job::f5),
                      field("s1", &Job::s1),     field("s2", &Job::s2),
                      field("s3", &Job::s3),     field("brightness", &Job::brightness),
                      field("i2", &Job::i2),     field("i3", &Job::i3),
                      field("dpi", &Job::dpi),   field("o2", &Job::o2),
                      field("o3", &Job::o3),     field("path", &Job::path)};
  }
};
// The expected messages speak of 16 fields and job_array is built around that length, so a changed
// field list fails here at compile time.
static_assert(core::field_count<Job>() == 16);

// Replies with a JSON tree holding one string, in contrast to the commands that return
// core::JsonText.
Reply text(std::string value) { return nlohmann::ordered_json(std::move(value)); }

// Links the two sides of the concurrency test: a waiting thread sets it when the reply to "fast"
// arrives, and the "slow" task polls it on a worker. It is atomic because those are different
// threads.
std::atomic<bool> fast_answered = false;

// A reply a command wrote as JSON text itself, keys out of sorted order.
constexpr std::string_view kListingText =
    R"({"photos":[{"id":"a","name":"say \"cheese\" \u0001 café"}],"total_count":1})";

// The descriptors after each handler line up with its parameters, one for one and in the same
// order. They are also resolved in that order, so the first one that fails decides the rejection.
const std::vector<Command>& test_table() {
  static const std::vector<Command> table = {
      sync_command(
          "set_frame",
          [](std::shared_ptr<shell::Window> window, bool on) -> Reply {
            // A failure from the window becomes an Err and so a rejected call; success has nothing
            // to report and answers with null.
            if (auto status = window->set_decorations(on); !status)
              return core::Err{status.error()};
            return nullptr;
          },
          CallingWindow{}, Arg<bool>{"decorations"}),
      sync_command("platform", []() -> Reply { return text("linux"); }),
      async_command(
          "read_text", [](std::string path) -> runtime::Task<Reply> { co_return text(path); },
          Arg<std::string>{"filePath"}),
      async_command(
          "start",
          [](shell::App&, std::uint16_t port, std::shared_ptr<SlotState>) -> runtime::Task<Reply> {
            // The state parameter is unused in the body, but its descriptor still has to be
            // resolved, so the call is refused while no SlotState is registered.
            co_return text(std::to_string(port));
          },
          AppHandle{}, Arg<std::uint16_t>{"port"}, State<SlotState>{}),
      async_command(
          "remove",
          [](std::string id, std::shared_ptr<SlotState>) -> runtime::Task<Reply> {
            // Here the JSON argument comes before the state, so without either one the missing
            // photoId is reported.
            co_return text(id);
          },
          Arg<std::string>{"photoId"}, State<SlotState>{}),
      async_command(
          "print",
          [](std::string image, Job job) -> runtime::Task<Reply> {
            // Joins the fields that the cases vary into one string. An empty dpi prints as "none",
            // which keeps null and absent values distinct from a number.
            co_return text(image + "|" + job.name + "|" + std::to_string(job.brightness) + "|" +
                           (job.dpi ? std::to_string(*job.dpi) : "none"));
          },
          Arg<std::string>{"imageBase64"}, Arg<Job>{"settings"}),
      async_command("slow",
                    []() -> runtime::Task<Reply> {
                      // The task can end only after the flag is set, so the finishing order rests
                      // on the flag and not on how long the sleeps take.
                      while (!fast_answered)
                        co_await runtime::sleep_for(std::chrono::milliseconds(1));
                      co_return text("slow");
                    }),
      async_command("fast", []() -> runtime::Task<Reply> { co_return text("fast"); }),
      sync_command("where",
                   []() -> Reply {
                     // Reports where the body runs, which shows that a synchronous command stays
                     // on the thread that dispatched it.
                     return nlohmann::ordered_json(runtime::on_worker_thread() ? "worker"
                                                                               : "caller");
                   }),
      sync_command("listing", []() -> Reply { return core::JsonText(std::string(kListingText)); }),
      async_command(
          "listing_async",
          []() -> runtime::Task<Reply> { co_return core::JsonText(std::string(kListingText)); }),
      async_command("where_async",
                    []() -> runtime::Task<Reply> {
                      co_return nlohmann::ordered_json(runtime::on_worker_thread() ? "worker"
                                                                                   : "caller");
                    }),
  };
  return table;
}

// Binds the test table, giving the two-parameter handler that call_and_wait takes.
bool handle(shell::App& app, shell::Call& call) { return dispatch(test_table(), app, call); }

// Sends one call and waits for its answer, so it suits both kinds of command. The window may be
// left out for commands that do not ask for the calling one.
Answer call(FakeApp& app, std::string command, shell::Payload args,
            std::shared_ptr<shell::Window> window = nullptr) {
  return testing::call_and_wait(handle, app, std::move(command), std::move(args),
                                std::move(window));
}

// Starts from the 16 values of a valid Job, then drops from the end or appends nulls: 15 loses the
// path, 17 gains one value too many. With 16 the brightness is 7 and the dpi 300.
json job_array(std::size_t length) {
  json values =
      json::array({"job", 1, 2, 3, 4, 5, "a", "b", "c", 7, 0, 0, 300, nullptr, nullptr, nullptr});
  while (values.size() > length) values.erase(values.size() - 1);
  while (values.size() < length) values.push_back(nullptr);
  return values;
}

TEST(Dispatch, ReadsArgumentsByTheCallingConvention) {
  struct Case {
    std::string_view label;
    std::string command;
    shell::Payload args;
    std::string expected;  // the reply text, or the start of the rejection text
    bool resolved;
  };
  // Leaves out o2, o3 and path, and adds a key Job does not have, so each case built on it also
  // relies on absent optionals and ignored extras.
  const json full_job = {{"dpi", nullptr},  {"name", "job"}, {"f1", 1}, {"f2", 2},
                         {"f3", 3},         {"f4", 4},       {"f5", 5}, {"s1", "a"},
                         {"s2", "b"},       {"s3", "c"},     {"i2", 0}, {"i3", 0},
                         {"brightness", 7}, {"extra", true}};
  // Each variant is a copy with one change, so a refusal can come only from that change.
  json job_fraction = full_job;
  job_fraction["brightness"] = 1.5;
  json job_without_dpi = full_job;
  job_without_dpi.erase("dpi");
  json job_missing_name = full_job;
  job_missing_name.erase("name");
  // Three bytes sent as a raw payload instead of JSON. A command that reads a JSON argument
  // refuses it, and one without such arguments never looks.
  const std::vector<std::uint8_t> raw_bytes{1, 2, 3};

  // Names are compared exactly, so a changed letter case, a trailing blank or a shortened name
  // finds nothing. A rejection names the argument first and then the cause, with the record and
  // field where there is one. In "first argument decides" settings is wrong too, but imageBase64
  // comes first in the table and is the one reported. Commands without JSON arguments accept
  // whatever was sent.
  const std::vector<Case> cases = {
      {"exact name", "read_text", json{{"filePath", "/a"}}, "/a", true},
      {"case differs", "Read_text", json{{"filePath", "/a"}}, "command Read_text not found", false},
      {"trailing blank", "read_text ", json{{"filePath", "/a"}}, "command read_text  not found",
       false},
      {"prefix", "read_tex", json{{"filePath", "/a"}}, "command read_tex not found", false},
      {"empty arguments", "read_text", json::object(),
       "invalid argument `filePath` of command `read_text`: command read_text is missing required "
       "key filePath",
       false},
      {"arguments not an object", "read_text", json::array({"/a"}),
       "invalid argument `filePath` of command `read_text`: command read_text is missing", false},
      {"null value", "read_text", json{{"filePath", nullptr}},
       "invalid argument `filePath` of command `read_text`: invalid type: null, expected a string",
       false},
      {"number value", "read_text", json{{"filePath", 5}},
       "invalid argument `filePath` of command `read_text`: invalid type: integer 5", false},
      {"extra key ignored", "read_text", json{{"filePath", "/b"}, {"other", 1}}, "/b", true},
      {"bytes payload", "read_text", raw_bytes,
       "invalid argument `filePath` of command `read_text`: the call sent a bytes payload", false},
      {"port too large", "start", json{{"port", 70000}},
       "invalid argument `port` of command `start`: invalid value: integer 70000", false},
      {"negative port", "start", json{{"port", -1}},
       "invalid argument `port` of command `start`: invalid value: integer -1", false},
      {"fractional port", "start", json{{"port", 9181.5}},
       "invalid argument `port` of command `start`: invalid type: floating point 9181.5", false},
      {"port read, then the missing state", "start", json{{"port", 9181}},
       "invalid argument `state` of command `start`: state SlotState is not registered", false},
      {"JSON argument before the state", "remove", json::object(),
       "invalid argument `photoId` of command `remove`: command remove is missing required key "
       "photoId",
       false},
      {"record as object", "print", json{{"imageBase64", "x"}, {"settings", full_job}},
       "x|job|7|none", true},
      {"absent optional", "print", json{{"imageBase64", "x"}, {"settings", job_without_dpi}},
       "x|job|7|none", true},
      {"record as 16 values", "print", json{{"imageBase64", "x"}, {"settings", job_array(16)}},
       "x|job|7|300", true},
      {"record as 15 values", "print", json{{"imageBase64", "x"}, {"settings", job_array(15)}},
       "invalid argument `settings` of command `print`: Job: invalid length 15, expected an array "
       "of 16 fields",
       false},
      {"record as 17 values", "print", json{{"imageBase64", "x"}, {"settings", job_array(17)}},
       "invalid argument `settings` of command `print`: Job: invalid length 17", false},
      {"fraction for an integer field", "print",
       json{{"imageBase64", "x"}, {"settings", job_fraction}},
       "invalid argument `settings` of command `print`: Job, field `brightness`: invalid type: "
       "floating point 1.5",
       false},
      {"missing record field", "print", json{{"imageBase64", "x"}, {"settings", job_missing_name}},
       "invalid argument `settings` of command `print`: Job: missing field `name`", false},
      {"first argument decides", "print", json{{"settings", 5}},
       "invalid argument `imageBase64` of command `print`: command print is missing", false},
      {"record of another type", "print", json{{"imageBase64", "x"}, {"settings", "job"}},
       "invalid argument `settings` of command `print`: invalid type: string \"job\", expected Job",
       false},
      {"no JSON arguments, any given", "platform", json(5), "linux", true},
      {"no JSON arguments, bytes given", "platform", raw_bytes, "linux", true},
  };

  // No SlotState is registered on this app, which the state case depends on. The "start" cases
  // with a bad port still complain about the port, as it is read first.
  FakeApp app;
  for (const auto& c : cases) {
    const Answer answer = call(app, c.command, c.args);
    EXPECT_EQ(answer.resolved, c.resolved) << c.label << ": " << answer.rejection;
    if (c.resolved) {
      EXPECT_EQ(answer.value, c.expected) << c.label;
    } else {
      // The rejection must begin with the expected text, so long messages can be given in part.
      EXPECT_EQ(answer.rejection.find(c.expected), 0u) << c.label << " gave: " << answer.rejection;
    }
  }
}

TEST(Dispatch, RegisteredStateReachesTheCommand) {
  FakeApp app;
  // The same call is refused before registration and accepted after it on the same app, so state
  // is looked up at the time of the call and a refusal leaves nothing behind.
  EXPECT_FALSE(call(app, "start", json{{"port", 9181}}).resolved);
  app.state().manage(std::make_shared<SlotState>());
  const Answer answer = call(app, "start", json{{"port", 9181}});
  EXPECT_TRUE(answer.resolved) << answer.rejection;
  EXPECT_EQ(answer.value, "9181");
}

TEST(Dispatch, IllTypedArgumentLeavesTheWindowUnchanged) {
  FakeApp app;
  auto window = app.add_window("main");
  // The string "false" is not converted to a boolean; a lenient reader could take any non-empty
  // string for true and switch the decorations on.
  const Answer refused = call(app, "set_frame", json{{"decorations", "false"}}, window);
  EXPECT_FALSE(refused.resolved);
  EXPECT_EQ(refused.rejection.find("invalid argument `decorations` of command `set_frame`"), 0u);
  // The fake window records its operations, so an empty list shows that the handler body never
  // ran.
  EXPECT_TRUE(window->operations().empty());

  EXPECT_TRUE(call(app, "set_frame", json{{"decorations", false}}, window).resolved);
  // Exactly one entry: the refused call left no trace and the accepted one acted once.
  EXPECT_EQ(window->operations(), std::vector<std::string>{"set_decorations(false)"});
}

TEST(Dispatch, MainThreadCommandsAnswerBeforeReturningAndTasksAfter) {
  FakeApp app;
  // The call is built by hand here, because call_and_wait would hide whether the answer came
  // before or after handle returned.
  auto sync_call = testing::make_call("where", json::object());
  EXPECT_TRUE(handle(app, sync_call.call));
  // A zero wait only asks whether the answer is already there. It has to be an ASSERT, since get()
  // below would block on a missing one.
  ASSERT_EQ(sync_call.answer.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  const Answer sync_answer = sync_call.answer.get();
  EXPECT_EQ(sync_answer.value, "caller");
  // The reply is delivered on the calling thread too, not just computed there.
  EXPECT_EQ(sync_answer.thread, std::this_thread::get_id());

  const Answer async_answer = call(app, "where_async", json::object());
  EXPECT_EQ(async_answer.value, "worker");
  EXPECT_NE(async_answer.thread, std::this_thread::get_id());

  // An unknown name is left to the shell: nothing is answered and false returned.
  auto unknown = testing::make_call("nope", json::object());
  // Returning false tells the caller that the name is not in the table. The "not found" rejections
  // in the cases above are therefore produced outside dispatch.
  EXPECT_FALSE(handle(app, unknown.call));
  // Waiting 50 milliseconds gives a stray late answer time to show up.
  EXPECT_EQ(unknown.answer.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
}

TEST(Dispatch, RepliesWrittenAsTextReachTheResponderAsTheyAre) {
  FakeApp app;
  // Runs both kinds of command, as their replies reach the responder by different routes.
  for (const std::string command : {"listing", "listing_async"}) {
    SCOPED_TRACE(command);
    const Answer answer = call(app, command, json::object());
    ASSERT_TRUE(answer.resolved) << answer.rejection;
    EXPECT_EQ(answer.json_text, std::string(kListingText));
    // Parsing and dumping gives the same text again, because its spacing and escapes already match
    // what the library writes.
    EXPECT_EQ(answer.value.dump(), kListingText);
  }
  const Answer tree = call(app, "read_text", json{{"filePath", "/x"}});
  EXPECT_EQ(tree.value, "/x");
  // A tree reply leaves json_text empty, so the responder can tell the two forms apart.
  EXPECT_FALSE(tree.json_text);
}

TEST(Dispatch, ConcurrentTasksAnswerInTheOrderTheyFinish) {
  FakeApp app;
  std::mutex mutex;
  std::vector<std::string> order;
  // Dispatches on the test's thread, which fixes the starting order, then hands the future to a
  // thread of its own that waits for the answer. That thread uses the mutex and the list by
  // reference, so both have to outlive it.
  const auto start = [&](std::string command) {
    auto pending = testing::make_call(command, json::object());
    EXPECT_TRUE(handle(app, pending.call));
    return std::async(std::launch::async, [&, future = std::move(pending.answer)]() mutable {
      const Answer answer = future.get();
      // The flag goes up only once the reply to "fast" is in hand, so "slow" cannot finish before
      // that.
      if (answer.value == "fast") fast_answered = true;
      // Two waiting threads append to the same list.
      std::lock_guard guard(mutex);
      order.push_back(answer.value.get<std::string>());
    });
  };
  // The slow task is started first on purpose: if tasks ran strictly one after another, "fast"
  // would never get its turn and "slow" would wait for the flag forever.
  auto slow = start("slow");
  auto fast = start("fast");
  // Both waiters must be done before the list is read without the lock.
  slow.wait();
  fast.wait();
  EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
}

}  // namespace
}  // namespace velmora::lib
