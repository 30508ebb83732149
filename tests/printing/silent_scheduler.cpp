/*
 * Listens on a Unix socket, accepts connections on a background thread and sends nothing back, so
 * clients are left waiting. The constructor has the folder, socket and wake pipe ready before it
 * starts the thread; the destructor writes to the pipe, joins the thread and then closes the
 * descriptors. The mutex guards the accepted list, which the thread extends while another may be
 * counting it.
 */
#include "silent_scheduler.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace velmora::testing {

SilentScheduler::SilentScheduler() {
  std::string folder = (std::filesystem::temp_directory_path() / "velmora-silent.XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = folder;
  path_ = folder_ + "/cups.sock";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address is zeroed and the copy stops one byte short of the field, so the path ends in a
  // NUL.
  std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0 ||
      ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 64) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
    throw std::runtime_error("the silent scheduler could not listen");
  }
  thread_ = std::thread([this] { serve(); });
}

SilentScheduler::~SilentScheduler() {
  const char stop = 0;
  (void)::write(wake_[1], &stop, 1);
  // Joining comes before any close: afterwards no other thread uses the descriptors, and the list
  // can be walked without the lock.
  thread_.join();
  for (const int fd : accepted_) ::close(fd);
  for (const int fd : {listener_, wake_[0], wake_[1]}) ::close(fd);
  std::filesystem::remove_all(folder_);
}

int SilentScheduler::connections() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(accepted_.size());
}

// Takes connections until told to stop; what the clients send is left unread.
void SilentScheduler::serve() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    // The pipe is looked at first, so a stop ends the loop even with a connection waiting.
    if (fds[1].revents != 0) return;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::lock_guard lock(mutex_);
    // The descriptor stays open until destruction; closing it would show the client an end of
    // stream instead of silence.
    accepted_.push_back(client);
  }
}

}  // namespace velmora::testing
