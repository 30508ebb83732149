/*
 * Drives the start, stop and query commands through the command table and checks what they leave
 * behind: the slot, the listener, the upload folder and the emitted events. The Lifecycle fixture
 * gives each test its own FakeApp with a fresh slot, and stops whatever still runs at the end.
 * Commands go in through call, while upload_status looks from outside, posting a photo over HTTP
 * with the token found in the slot. Together they show whether a start or stop took effect on both
 * sides.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "app/dispatch.h"
#include "http_server/commands.h"
#include "http_support.h"

namespace velmora::http_server {
namespace {

using nlohmann::json;
using velmora::testing::Answer;
using velmora::testing::FakeApp;

bool handle(shell::App& app, shell::Call& call) {
  // Built on the first command and reused by later ones.
  static const auto table = http_server_commands();
  return lib::dispatch(table, app, call);
}

class Lifecycle : public ::testing::Test {
 protected:
  // The slot has to be registered before the first command, as the commands find it through the
  // app's state. The test keeps a share of it to read the token.
  Lifecycle() { app_.state().register_at_start(slot_); }
  // Harmless when nothing runs, because a stop on an empty slot resolves with null. It runs while
  // app_ and slot_ still exist.
  ~Lifecycle() override { call("stop_http_server"); }

  Answer call(const std::string& command, json args = json::object()) {
    return velmora::testing::call_and_wait(handle, app_, command, std::move(args));
  }
  Answer start(std::uint16_t port) { return call("start_http_server", {{"port", port}}); }
  void expect_empty_slot() {
    for (const char* command : {"get_uploaded_files", "get_server_qr_code"}) {
      EXPECT_EQ(call(command).rejection, "HTTP server not started") << command;
    }
  }

  // The access token of the last start; none when the slot is empty.
  std::string token() {
    // The lock is held until the token has been copied out and the method returns.
    auto slot = slot_->slot.blocking_lock();
    return slot->state ? slot->state->access_token : "";
  }

  // Answers on 127.0.0.1 at `port`, or -1 when nothing listens there.
  int upload_status(std::uint16_t port) {
    // Reads the token anew at each call, so it follows a restart. A 200 has a side effect the
    // tests count on: one more registry entry and one more file. Any request without an answer
    // gives -1, whatever the cause.
    httplib::Client client("127.0.0.1", port);
    auto response = client.Post("/upload?token=" + token(),
                                testing::multipart_body({{"file", "p.png", testing::photo("abc")}}),
                                testing::multipart_type());
    return response ? response->status : -1;
  }

  FakeApp app_;
  std::shared_ptr<UploadServerState> slot_ = make_upload_server_state();
};

TEST_F(Lifecycle, CommandsBeforeAStartAnswerNotStarted) {
  expect_empty_slot();
  const auto stopped = call("stop_http_server");
  EXPECT_TRUE(stopped.resolved);
  EXPECT_EQ(stopped.value, nullptr);
}

TEST_F(Lifecycle, StartServesUntilStopAndStopTwiceAnswersNullTwice) {
  // The port is chosen up front, since the printed line and the returned address must contain it.
  const auto port = testing::free_port();
  ::testing::internal::CaptureStdout();
  const auto started = start(port);
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(started.resolved) << started.rejection;
  EXPECT_EQ(started.value, "http://localhost:" + std::to_string(port));
  EXPECT_NE(out.find("HTTP server starting on http://0.0.0.0:" + std::to_string(port) + "\n"),
            std::string::npos);
  // The start itself creates the folder, before any upload.
  EXPECT_TRUE(std::filesystem::is_directory(app_.root() / "data" / "upload"));

  EXPECT_EQ(call("get_uploaded_files").value, json::array());
  EXPECT_EQ(upload_status(port), 200);
  const auto listed = call("get_uploaded_files");
  ASSERT_TRUE(listed.resolved);
  ASSERT_EQ(listed.value.size(), 1u);
  EXPECT_EQ(listed.value[0]["filename"], "p.png");
  std::vector<std::string> keys;
  for (const auto& [key, value] : listed.value[0].items()) keys.push_back(key);
  // The order counts as well: sorted keys would begin with file_path.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "filename", "file_path", "upload_time"}));

  // The second round meets an empty slot and must answer just like the first.
  for (int i = 0; i < 2; ++i) {
    const auto stopped = call("stop_http_server");
    EXPECT_TRUE(stopped.resolved);
    EXPECT_EQ(stopped.value, nullptr);
  }
  EXPECT_EQ(upload_status(port), -1) << "the listener is closed by the stop";
  expect_empty_slot();
}

TEST_F(Lifecycle, StopThenStartOnTheSamePortBindsWithAnEmptyRegistry) {
  const auto port = testing::free_port();
  ASSERT_TRUE(start(port).resolved);
  ASSERT_EQ(upload_status(port), 200);
  call("stop_http_server");
  const auto again = start(port);
  ASSERT_TRUE(again.resolved) << again.rejection;
  EXPECT_EQ(call("get_uploaded_files").value, json::array());
  EXPECT_EQ(upload_status(port), 200);
  EXPECT_EQ(call("get_uploaded_files").value.size(), 1u);
  // Both runs received a p.png, so two files also show that the second did not overwrite the
  // first. The registry, by contrast, lists just the one from its own run.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(app_.root() / "data" / "upload"),
                          std::filesystem::directory_iterator()),
            2)
      << "files of the earlier run stay in the upload folder";
}

// Holds a TCP port on all interfaces the way another program would.
class PortHolder {
 public:
  explicit PortHolder(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // All interfaces, so it collides with a server that binds 0.0.0.0.
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // True only when both calls succeeded; a test asserts bound() first, or a later failed start
    // would prove nothing.
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
             ::listen(fd_, 1) == 0;
  }
  ~PortHolder() { ::close(fd_); }
  bool bound() const { return bound_; }

 private:
  int fd_;
  bool bound_ = false;
};

TEST_F(Lifecycle, TakenPortFailsTheStartAndLeavesTheSlotAsItWas) {
  const auto port = testing::free_port();
  PortHolder holder(port);
  ASSERT_TRUE(holder.bound());
  ::testing::internal::CaptureStderr();
  const auto started = start(port);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(started.resolved);
  // 98 is Linux's number for an address in use.
  EXPECT_EQ(started.rejection,
            "Failed to start HTTP server: Address already in use (error code 98)");
  // Compares the whole captured text, so the failure must be reported exactly once and with
  // nothing beside it.
  EXPECT_EQ(err, "HTTP server error: Address already in use (error code 98)\n");
  expect_empty_slot();
}

// A restart that cannot bind changes nothing: the running server goes on serving its own
// registry, and a later restart on its own port still takes over.
TEST_F(Lifecycle, FailedRestartLeavesTheRunningServerServing) {
  const auto port = testing::free_port();
  ASSERT_TRUE(start(port).resolved);
  ASSERT_EQ(upload_status(port), 200);
  // Each start makes a new token, so an unchanged one shows that the slot still holds the first
  // start.
  const std::string first_token = token();

  // Cannot be the running server's port: free_port tries a bind, which fails there.
  const auto taken = testing::free_port();
  PortHolder holder(taken);
  ASSERT_TRUE(holder.bound());
  ::testing::internal::CaptureStderr();
  const auto failed = start(taken);
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(failed.resolved);
  EXPECT_EQ(failed.rejection,
            "Failed to start HTTP server: Address already in use (error code 98)");
  EXPECT_EQ(token(), first_token) << "the slot keeps the running start";
  EXPECT_EQ(call("get_uploaded_files").value.size(), 1u);
  EXPECT_EQ(upload_status(port), 200);
  // Two entries: the one from before the failed restart and the one just sent, so the registry was
  // neither replaced nor emptied.
  EXPECT_EQ(call("get_uploaded_files").value.size(), 2u);

  // Binding the server's own port works only once its listener is gone, so this restart has to
  // stop the old server first. The new registry then counts from zero: one upload, one entry.
  ASSERT_TRUE(start(port).resolved);
  EXPECT_NE(token(), first_token);
  EXPECT_EQ(upload_status(port), 200);
  EXPECT_EQ(call("get_uploaded_files").value.size(), 1u);
}

TEST_F(Lifecycle, SecondStartStopsTheFirstServer) {
  const auto first_port = testing::free_port();
  ASSERT_TRUE(start(first_port).resolved);
  ASSERT_EQ(upload_status(first_port), 200);

  // The same port again: the earlier server is stopped first, so the bind succeeds.
  const auto same = start(first_port);
  ASSERT_TRUE(same.resolved) << same.rejection;
  EXPECT_EQ(call("get_uploaded_files").value, json::array());
  ASSERT_EQ(upload_status(first_port), 200);
  EXPECT_EQ(call("get_uploaded_files").value.size(), 1u);

  // Another port: the earlier server no longer serves anything.
  const auto second_port = testing::free_port();
  ASSERT_TRUE(start(second_port).resolved);
  // The token sent here belongs to the second server, but -1 means that no answer came at all, so
  // the result does not depend on it.
  EXPECT_EQ(upload_status(first_port), -1);
  EXPECT_EQ(upload_status(second_port), 200);
  call("stop_http_server");
  EXPECT_EQ(upload_status(second_port), -1);
}

TEST_F(Lifecycle, OpenConnectionBringsNoUploadAfterTheStop) {
  const auto port = testing::free_port();
  ASSERT_TRUE(start(port).resolved);
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(true);
  const auto body = testing::multipart_body({{"file", "kept.png", testing::photo("abc")}});
  // Kept from before the stop, because token() gives an empty string once the slot is empty.
  const std::string target = "/upload?token=" + token();
  ASSERT_EQ(client.Post(target, body, testing::multipart_type())->status, 200);
  call("stop_http_server");
  auto late = client.Post(target, body, testing::multipart_type());
  // Either outcome is right: the connection may be gone, or a server on its way out may still
  // answer 503.
  EXPECT_TRUE(!late || late->status == 503);
  // One accepted upload emits two events, so a third would come from the late request.
  EXPECT_EQ(app_.events().size(), 2u) << "only the upload before the stop was announced";
}

// Whether anything accepts connections on 127.0.0.1 at `port`.
bool listens(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The kernel completes a connection for a listening socket before the server accepts it, so this
  // tests the listener, not whether requests are served.
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// A stop that comes while a photo is being taken in ends that upload before it answers: the photo
// is neither kept nor announced as received, its placeholder is told why, and nothing of the
// stopped server reaches the application after the reply.
TEST_F(Lifecycle, StopDuringAnUploadEndsItBeforeTheReply) {
  const auto port = testing::free_port();
  ASSERT_TRUE(start(port).resolved);
  // Two signals in opposite directions: `announced` tells the test that the upload has begun,
  // `resume` lets the upload go on.
  std::promise<void> announced;
  std::promise<void> resume;
  std::shared_future<void> resumed = resume.get_future().share();
  app_.on_emit = [&](std::string_view event) {
    // Other events pass through unhindered. With a single upload the promise is set once; setting
    // it again would throw.
    if (event != "file-upload-started") return;
    announced.set_value();
    resumed.wait();
  };
  // Needs its own thread, since the request gets no answer while the hook holds the upload.
  std::thread phone([this, port] { upload_status(port); });
  ASSERT_EQ(announced.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);

  // Also on its own thread: the stop cannot reply until the held upload has ended, and that needs
  // resume, which comes later here.
  auto stopping = std::async(std::launch::async, [this] { return call("stop_http_server"); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Waits for the listener to close, the outward sign that the stop is under way. Resuming earlier
  // could let the upload finish as a normal one before the stop began.
  while (listens(port) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(listens(port)) << "the stop closes the listener";
  resume.set_value();
  ASSERT_TRUE(stopping.get().resolved);
  // Taken right at the reply and compared again after the phone's thread has ended, so an event
  // that arrives late shows as a difference in size.
  const auto at_reply = app_.events();
  phone.join();

  std::vector<std::string> names;
  for (const auto& event : at_reply) names.push_back(event.name);
  EXPECT_EQ(names, (std::vector<std::string>{"file-upload-started", "file-upload-failed"}));
  if (names.size() == 2) {
    EXPECT_EQ(at_reply[1].payload["error"], "the upload server was stopped");
  }
  EXPECT_EQ(app_.events().size(), at_reply.size()) << "nothing is announced after the reply";
  EXPECT_TRUE(std::filesystem::is_empty(app_.root() / "data" / "upload")) << "nothing is kept";
}

TEST_F(Lifecycle, UnresolvableDataFolderFailsTheStart) {
  app_.unresolvable(shell::Folder::Data);
  const auto started = start(testing::free_port());
  EXPECT_FALSE(started.resolved);
  EXPECT_EQ(started.rejection, "Failed to get app data dir: unknown path");
  EXPECT_EQ(call("get_uploaded_files").rejection, "HTTP server not started");
}

// A server that would take every photo and save none is not started: the start says why.
TEST_F(Lifecycle, UploadFolderThatCannotBeWrittenFailsTheStart) {
  const auto upload = app_.root() / "data" / "upload";
  const struct {
    const char* title;
    std::function<void()> arrange;
    std::string rejection_start;
  } cases[] = {
      {"a file where the folder belongs", [&] { std::ofstream(upload) << "in the way"; },
       "Failed to create upload directory: "},
      // The kernel's view of the process: a folder nobody, not even root, can create files in.
      {"a folder that takes no files",
       [&] { std::filesystem::create_directory_symlink("/proc/self", upload); },
       "Upload directory " + upload.string() + " is not writable: "},
  };
  for (const auto& c : cases) {
    // Removes the link of an earlier case itself and does not follow it into /proc.
    std::filesystem::remove_all(app_.root() / "data");
    std::filesystem::create_directories(app_.root() / "data");
    c.arrange();
    const auto port = testing::free_port();
    const auto started = start(port);
    EXPECT_FALSE(started.resolved) << c.title;
    // Finding the text at position 0 means the rejection starts with it; the system's own error
    // text follows and is not compared.
    EXPECT_EQ(started.rejection.rfind(c.rejection_start, 0), 0u) << started.rejection;
    EXPECT_EQ(upload_status(port), -1) << c.title << ": nothing listens";
    expect_empty_slot();
  }
}

TEST_F(Lifecycle, PortOutsideTheRangeIsRefusedBeforeTheSlotIsTouched) {
  // Passed as JSON through call, because start takes a 16-bit port and would turn 70000 into 4464
  // before the command saw it.
  for (const json& port : {json(70000), json(-1), json(9181.5), json("9181")}) {
    const auto started = call("start_http_server", {{"port", port}});
    EXPECT_FALSE(started.resolved) << port;
    EXPECT_NE(started.rejection.find("port"), std::string::npos) << started.rejection;
  }
  EXPECT_EQ(call("get_uploaded_files").rejection, "HTTP server not started");
}

}  // namespace
}  // namespace velmora::http_server
