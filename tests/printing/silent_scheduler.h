#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::testing {

// A print service that hung: it takes every connection on its Unix socket and never answers.
class SilentScheduler {
 public:
  SilentScheduler();
  ~SilentScheduler();
  SilentScheduler(const SilentScheduler&) = delete;
  SilentScheduler& operator=(const SilentScheduler&) = delete;

  // What CUPS_SERVER names to reach it.
  const std::string& socket_path() const { return path_; }
  // How many connections it has taken so far.
  int connections() const;

 private:
  void serve();

  std::string folder_;
  std::string path_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::vector<int> accepted_;
  mutable std::mutex mutex_;
  std::thread thread_;
};

}  // namespace velmora::testing
