#pragma once

#include <glib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velmora::shell::gtk {

// What a second launch hands over to the running instance.
struct Handover {
  std::vector<std::string> args;
  std::string cwd;
};

enum class GuardOutcome {
  Held,        // this process is the one instance and holds the guard for its life
  HandedOver,  // another instance took our hand-over; this process should end with code 0
  Unguarded,   // the guard is held but nobody answers, or it cannot be taken: start anyway
};

// One instance per user and identifier: a lock file held for the process's life and a Unix-domain
// socket in the user's runtime folder that receives the hand-overs of later launches. The kernel
// drops the lock of a crashed process, so its leftover socket never blocks a new start.
class InstanceGuard {
 public:
  explicit InstanceGuard(const std::string& identifier);
  ~InstanceGuard();
  InstanceGuard(const InstanceGuard&) = delete;
  InstanceGuard& operator=(const InstanceGuard&) = delete;

  GuardOutcome acquire(const Handover& ours);
  // While held: hand-overs reach `receiver` on the main loop.
  void listen(std::function<void(Handover)> receiver);

 private:
  bool take_lock();
  bool open_receiver();
  bool hand_over(const Handover& ours);
  static gboolean on_connection(gint fd, GIOCondition condition, gpointer self);
  void receive(int client);

  std::filesystem::path lock_path_;
  std::filesystem::path socket_path_;
  int lock_fd_ = -1;
  int socket_fd_ = -1;
  guint source_ = 0;
  std::function<void(Handover)> receiver_;
};

}  // namespace velmora::shell::gtk
