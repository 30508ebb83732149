/*
 * Decides by a file lock whether this process is the one instance, and carries a later launch's
 * arguments and working directory to the first over a Unix socket. A launch that gets the lock
 * binds the socket; one that does not connects, writes one JSON object, ends its writing side and
 * waits for the acknowledgement. acquire has to come before listen, which does nothing without an
 * open socket. Connections made between the two wait in the socket's backlog.
 */
#include "shell/gtk/single_instance.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "core/fs_error.h"

namespace velmora::shell::gtk {
namespace {

constexpr std::string_view kAcknowledgement = "taken";

sockaddr_un address_of(const std::filesystem::path& path) {
  sockaddr_un address{};
  // The zeroed struct and a copy one byte short of sun_path keep the path NUL-terminated.
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  return address;
}

void report(const std::string& what) {
  std::fprintf(stderr, "velmora: single instance: %s\n", what.c_str());
}

// MSG_NOSIGNAL: a peer that has already hung up must not end this process with SIGPIPE.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take only part of the bytes, so the rest is offered again until none is left.
    const auto written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Reads until the peer ends its writing side. An error or a receive timeout ends the text too, and
// what came before it is returned.
std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const auto got = ::read(fd, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

// Only a process of the same user may hand over.
bool same_user(int client) {
  ucred peer{};
  socklen_t size = sizeof(peer);
  return getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

}  // namespace

InstanceGuard::InstanceGuard(const std::string& identifier) {
  const std::filesystem::path folder(g_get_user_runtime_dir());
  lock_path_ = folder / (identifier + ".lock");
  socket_path_ = folder / (identifier + ".socket");
}

InstanceGuard::~InstanceGuard() {
  // The source goes before its descriptor is closed, so the main loop never polls a closed one.
  // The lock goes last: while it is held no successor can have bound a socket at this path, so the
  // unlink cannot remove a successor's file.
  if (source_ != 0) g_source_remove(source_);
  if (socket_fd_ >= 0) {
    ::close(socket_fd_);
    ::unlink(socket_path_.c_str());
  }
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

GuardOutcome InstanceGuard::acquire(const Handover& ours) {
  std::error_code ignored;
  std::filesystem::create_directories(lock_path_.parent_path(), ignored);
  // O_CLOEXEC keeps the descriptor out of programs this process starts; a copy there would hold
  // the lock after this process ended.
  lock_fd_ = ::open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd_ < 0) {
    report("cannot open " + lock_path_.string() + ": " + core::errno_text(errno));
    return GuardOutcome::Unguarded;
  }
  if (take_lock()) return open_receiver() ? GuardOutcome::Held : GuardOutcome::Unguarded;
  ::close(lock_fd_);
  // Keeps the destructor from closing a number that may by then belong to another file.
  lock_fd_ = -1;
  return hand_over(ours) ? GuardOutcome::HandedOver : GuardOutcome::Unguarded;
}

// LOCK_NB answers at once instead of waiting for the holder to end.
bool InstanceGuard::take_lock() { return ::flock(lock_fd_, LOCK_EX | LOCK_NB) == 0; }

bool InstanceGuard::open_receiver() {
  // We hold the lock, so a socket file left here belongs to an instance that has ended.
  ::unlink(socket_path_.c_str());
  socket_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const auto address = address_of(socket_path_);
  if (socket_fd_ < 0 ||
      ::bind(socket_fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(socket_fd_, 8) != 0) {
    report("cannot receive hand-overs at " + socket_path_.string() + ": " +
           core::errno_text(errno));
    if (socket_fd_ >= 0) ::close(socket_fd_);
    socket_fd_ = -1;
    return false;
  }
  ::chmod(socket_path_.c_str(), 0600);
  return true;
}

bool InstanceGuard::hand_over(const Handover& ours) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const auto address = address_of(socket_path_);
  bool taken = false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
    const nlohmann::json message = {{"args", ours.args}, {"cwd", ours.cwd}};
    // Arguments and paths need not be UTF-8. With `replace`, dump writes a replacement character
    // for bad bytes, where the default would throw.
    if (write_all(fd, message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))) {
      ::shutdown(fd, SHUT_WR);
      // The shutdown ends the receiver's read_all while this side can still read. This read ends
      // when the receiver closes the connection, which on_connection does after the receiver's
      // callback has returned.
      taken = read_all(fd) == kAcknowledgement;
    }
  }
  ::close(fd);
  if (!taken) report("another instance holds the guard but did not take the hand-over");
  return taken;
}

void InstanceGuard::listen(std::function<void(Handover)> receiver) {
  if (socket_fd_ < 0) return;
  receiver_ = std::move(receiver);
  // The source keeps a bare `this`, which is valid until the destructor removes the source.
  source_ = g_unix_fd_add(socket_fd_, G_IO_IN, on_connection, this);
}

gboolean InstanceGuard::on_connection(gint fd, GIOCondition, gpointer self) {
  const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (client >= 0) {
    static_cast<InstanceGuard*>(self)->receive(client);
    ::close(client);
  }
  return G_SOURCE_CONTINUE;
}

void InstanceGuard::receive(int client) {
  if (!same_user(client)) return;
  // A peer that connects and never writes must not stall the event loop.
  const timeval limit{2, 0};
  setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
  // With exceptions off, malformed text gives a discarded value, which is not an object; the
  // handover then stays empty but is still acknowledged and passed on.
  const auto message = nlohmann::json::parse(read_all(client), nullptr, false);
  Handover handover;
  if (message.is_object()) {
    for (const auto& arg : message.value("args", nlohmann::json::array())) {
      if (arg.is_string()) handover.args.push_back(arg.get<std::string>());
    }
    if (message.contains("cwd") && message["cwd"].is_string()) handover.cwd = message["cwd"];
  }
  write_all(client, kAcknowledgement);
  if (receiver_) receiver_(std::move(handover));
}

}  // namespace velmora::shell::gtk
