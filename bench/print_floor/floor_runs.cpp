#include "floor_runs.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <limits>
#include <opencv2/core.hpp>
#include <stdexcept>

namespace print_floor {
namespace {

long peak_of(const rusage& usage) { return usage.ru_maxrss * 1024L; }

// What a print's process sends back: its figures, or that it failed.
struct Outcome {
  bool ok;
  PrintTimes times;
  PrintRecord record;
};

[[noreturn]] void print_in_child(const Job& job, int out) {
  Outcome outcome{};
  try {
    cv::setNumThreads(1);
    Workspace workspace;
    outcome.times = print_once(job, workspace, outcome.record);
    outcome.ok = true;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "print_floor: %s\n", error.what());
  }
  const bool sent = write(out, &outcome, sizeof outcome) == sizeof outcome;
  _exit(sent && outcome.ok ? 0 : 1);
}

// One print in a process of its own; adds it to `runs`.
void fresh_print(const Job& job, Runs& runs) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error("cannot make a pipe");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot start a print's process");
  if (child == 0) {
    close(pipe_ends[0]);
    print_in_child(job, pipe_ends[1]);
  }
  close(pipe_ends[1]);
  Outcome outcome{};
  const bool read_all = read(pipe_ends[0], &outcome, sizeof outcome) == sizeof outcome;
  close(pipe_ends[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (!read_all || !outcome.ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("a print's process failed");
  runs.prints.push_back(outcome.times);
  runs.record = outcome.record;
  runs.peak_bytes = std::max(runs.peak_bytes, peak_of(usage));
}

// Freed memory stays with the allocator: no image is given back to the kernel and faulted in
// again by the next step or print.
void keep_freed_memory() {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
}

}  // namespace

Runs run_fresh(const Job& job, int count) {
  Runs runs;
  for (int i = 0; i < count; ++i) fresh_print(job, runs);
  return runs;
}

Runs run_reused(const Job& job, int count) {
  keep_freed_memory();
  cv::setNumThreads(1);
  Runs runs;
  Workspace workspace;
  print_once(job, workspace, runs.record);
  for (int i = 0; i < count; ++i) runs.prints.push_back(print_once(job, workspace, runs.record));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  runs.peak_bytes = peak_of(usage);
  return runs;
}

}  // namespace print_floor
