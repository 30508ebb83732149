/*
 * Runs several InstanceGuards under one identifier to check which launch holds the guard, which
 * hands its arguments over, and which goes on unguarded. The guards meet through a socket and a
 * lock file named after the identifier in a private runtime folder. A hand-over reaches the
 * holder's listener only while the default main context is being run, which MainLoopThread does
 * beside the test. Each test takes a fresh identifier, so that none meets another's files.
 */
#include "shell/gtk/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace velmora::shell::gtk {
namespace {

namespace fs = std::filesystem;

// One private runtime folder for the whole process: GLib reads XDG_RUNTIME_DIR once.
const fs::path& runtime_dir() {
  // The initializer runs once, on the first call, which must come before GLib first looks up the
  // folder; a later change of the variable would go unnoticed.
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "velmora-guard-XXXXXX").string();
    // Writes the generated name over the X's in place, so pattern holds the real path afterwards.
    const char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
    return fs::path(pattern);
  }();
  return dir;
}

std::string fresh_identifier() {
  static int counter = 0;
  // Called for its effect: the variable is set before the test can build a guard from this
  // identifier.
  runtime_dir();
  return "org.velmora.test" + std::to_string(getpid()) + "." + std::to_string(++counter);
}

// Runs the default main context on a thread until stopped, as the shell's event loop does.
class MainLoopThread {
 public:
  MainLoopThread()
      : thread_([this] {
          while (!stop_) {
            // Does not block when nothing is ready; a blocking call could sleep on after stop_ is
            // set and hang the join.
            if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::yield();
          }
        }) {}
  ~MainLoopThread() {
    stop_ = true;
    thread_.join();
  }

 private:
  // Declared before thread_, as members are initialized in this order and the thread reads the
  // flag at once.
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

TEST(InstanceGuard, SecondLaunchHandsOverItsArgumentsAndFolder) {
  const auto id = fresh_identifier();
  InstanceGuard first(id);
  ASSERT_EQ(first.acquire({{}, "/"}), GuardOutcome::Held);
  std::optional<Handover> received;
  first.listen([&](Handover handover) { received = std::move(handover); });
  {
    // The loop needs its own thread because acquire below occupies this one. Leaving the block
    // joins it, so received can be read afterwards without a lock.
    MainLoopThread loop;
    InstanceGuard second(id);
    EXPECT_EQ(second.acquire({{"/photos/IMG_0001.JPG", "--x"}, "/home/someone"}),
              GuardOutcome::HandedOver);
  }
  ASSERT_TRUE(received);
  EXPECT_EQ(received->args, (std::vector<std::string>{"/photos/IMG_0001.JPG", "--x"}));
  EXPECT_EQ(received->cwd, "/home/someone");
}

TEST(InstanceGuard, LeftoverSocketOfAnEndedInstanceDoesNotBlockAStart) {
  const auto id = fresh_identifier();
  const auto socket_path = runtime_dir() / (id + ".socket");
  {
    // A socket bound and never unlinked, as a crashed instance leaves it.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // Closing the descriptor leaves the socket's path in place, with nobody listening behind it.
    close(fd);
  }
  ASSERT_TRUE(fs::exists(socket_path));
  InstanceGuard guard(id);
  EXPECT_EQ(guard.acquire({{}, "/"}), GuardOutcome::Held);
}

TEST(InstanceGuard, HeldGuardWithoutReceiverLetsTheLaunchGoOn) {
  const auto id = fresh_identifier();
  InstanceGuard first(id);
  ASSERT_EQ(first.acquire({{}, "/"}), GuardOutcome::Held);
  // The first guard is still held but can no longer be reached, so the second launch can neither
  // take the guard nor hand over.
  fs::remove(runtime_dir() / (id + ".socket"));
  InstanceGuard second(id);
  EXPECT_EQ(second.acquire({{}, "/"}), GuardOutcome::Unguarded);
}

// Only a process of the same user may hand over: another user's message is not taken.
TEST(InstanceGuard, HandOverFromAnotherUserIsRefused) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const auto id = fresh_identifier();
  InstanceGuard first(id);
  ASSERT_EQ(first.acquire({{}, "/"}), GuardOutcome::Held);
  // mkdtemp made the folder for its owner alone. These modes let the other user reach the socket
  // and the lock, so a refusal cannot come from file permissions.
  chmod(runtime_dir().c_str(), 0755);
  chmod((runtime_dir() / (id + ".socket")).c_str(), 0777);
  chmod((runtime_dir() / (id + ".lock")).c_str(), 0666);
  bool received = false;
  first.listen([&](Handover) { received = true; });
  // Declared after what the listener touches, so it is destroyed first and no hand-over can arrive
  // once received is gone.
  MainLoopThread loop;
  const pid_t child = fork();
  if (child == 0) {
    // The group goes first: once the user is no longer root, it could not be changed. Exit status
    // 2 means the switch failed, 1 that the hand-over was taken, 0 that it was not.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    InstanceGuard other(id);
    // Ends the child without running destructors, which matters because the fork copied loop but
    // not its thread, so there is nothing to join.
    _exit(other.acquire({{"--x"}, "/"}) == GuardOutcome::HandedOver ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user's hand-over was taken";
  EXPECT_FALSE(received);
}

TEST(InstanceGuard, GuardIsReleasedWithItsHolder) {
  const auto id = fresh_identifier();
  {
    InstanceGuard first(id);
    ASSERT_EQ(first.acquire({{}, "/"}), GuardOutcome::Held);
  }
  // Takes the same identifier in the same process, so it can hold the guard only if the first
  // one's destructor let it go.
  InstanceGuard next(id);
  EXPECT_EQ(next.acquire({{}, "/"}), GuardOutcome::Held);
}

}  // namespace
}  // namespace velmora::shell::gtk
