/*
 * Gives the printing tests one CUPS scheduler per process and ways to see what became of a job.
 * The first get() loads the scheduler's variables from a file, running a script to start a
 * scheduler when no such file exists, then changes the process environment and resets libcups, so
 * it must come before other printing calls. After that the lookups ask the scheduler, ask a
 * printer directly over IPP, or find files on disk.
 */
#include "test_cups.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

// Splits at the first equals sign and strips one pair of enclosing single quotes, so A='b=c'
// stores b=c under A. Nothing is unescaped, and a repeated name keeps its last value. An
// unreadable file yields an empty map, which only shows once value() throws.
std::map<std::string, std::string> read_env_file(const fs::path& path) {
  std::map<std::string, std::string> values;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string value = line.substr(equals + 1);
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
      value = value.substr(1, value.size() - 2);
    }
    values[line.substr(0, equals)] = value;
  }
  return values;
}

void run_script(const std::string& action, const fs::path& env) {
  run_program({VELMORA_CUPS_TEST_SERVER, action, env.string()});
}

}  // namespace

std::string run_program(const std::vector<std::string>& argv) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child performs these actions in the order added, so standard output must become a copy of
  // the write end before that end is closed. Standard error is left alone and never reaches the
  // returned text.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  // Otherwise daemons that the program leaves running would hold the pipe open.
  posix_spawn_file_actions_addclose(&actions, out[1]);
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string output;
  char buffer[4096];
  // Reads to end of file before waiting for the child: a child blocked on a full pipe would never
  // exit. The end arrives only because this process has already closed its own write end.
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, got);
  ::close(out[0]);
  // Checked only now, so that both pipe ends are closed before the throw.
  if (spawned != 0) throw std::runtime_error("could not start " + argv[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(argv[0] + " failed: " + output);
  }
  return output;
}

TestCups& TestCups::get() {
  static TestCups cups;
  return cups;
}

TestCups::TestCups() {
  const char* shared = std::getenv("VELMORA_CUPS_ENV");
  fs::path env = shared != nullptr ? fs::path(shared) : fs::path();
  if (env.empty() || !fs::exists(env)) {
    // The process id keeps test processes that run at the same time from sharing a file. A
    // non-empty own_env_ also tells the destructor that there is a scheduler to stop.
    own_env_ = fs::temp_directory_path() / ("velmora-cups-" + std::to_string(::getpid()) + ".env");
    run_script("start", own_env_);
    env = own_env_;
  }
  values_ = read_env_file(env);
  ::setenv("CUPS_SERVER", value("CUPS_SERVER").c_str(), 1);
  ::setenv("HOME", value("CUPS_TEST_HOME").c_str(), 1);
  ::unsetenv("LPDEST");
  ::unsetenv("PRINTER");
  // Makes libcups drop the server it remembers and read CUPS_SERVER again, so this has to follow
  // the setenv calls.
  cupsSetServer(nullptr);
}

TestCups::~TestCups() {
  if (own_env_.empty()) return;
  // An exception leaving a destructor would end the process, so a failed stop is only reported.
  try {
    run_script("stop", own_env_);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "could not stop the test scheduler: %s\n", error.what());
  }
}

const std::string& TestCups::value(const std::string& key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) throw std::runtime_error("test scheduler has no " + key);
  return found->second;
}

int TestCups::last_job_id(const std::string& queue) const {
  cups_job_t* jobs = nullptr;
  // The 0 asks for the jobs of all users. A failed query returns -1, which skips the loop and
  // gives 0, just like an empty queue.
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
  int last = 0;
  for (int i = 0; i < count; ++i) last = std::max(last, jobs[i].id);
  cupsFreeJobs(count, jobs);
  return last;
}

ipp_jstate_t TestCups::wait_for_job(int job_id, const std::string& queue) const {
  // A page at the queue's resolution goes through the filters slowly on a busy machine.
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  while (std::chrono::steady_clock::now() < until) {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
    // A job missing from the list, or a failed query, counts as pending, so polling goes on until
    // the deadline.
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    for (int i = 0; i < count; ++i) {
      if (jobs[i].id == job_id) state = jobs[i].state;
    }
    cupsFreeJobs(count, jobs);
    // The states are ordered numbers: stopped, canceled, aborted and completed pass, while
    // pending, held and processing do not. Callers must check which one they got.
    if (state >= IPP_JSTATE_STOPPED) return state;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  throw std::runtime_error("job " + std::to_string(job_id) + " did not end");
}

std::optional<fs::path> TestCups::newest_printer_file() const {
  return newest_printer_file(jobs_folder());
}

std::optional<fs::path> TestCups::newest_printer_file(const fs::path& folder) const {
  // By time, not by the job number in the name: a printer started again after a crash numbers
  // its jobs from 1 again.
  std::optional<fs::path> newest;
  fs::file_time_type newest_time = fs::file_time_type::min();
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".pdf") continue;
    const auto written = entry.last_write_time();
    // The first PDF is taken whatever its time; on equal times the one met first stays.
    if (!newest || written > newest_time) {
      newest_time = written;
      newest = entry.path();
    }
  }
  return newest;
}

fs::path TestCups::job_document(int job_id) const {
  char name[32];
  // Five digits are a minimum width: job 42 gives d00042-001 and job 123456 gives d123456-001.
  std::snprintf(name, sizeof name, "d%05d-001", job_id);
  return fs::path(value("CUPS_TEST_ROOT")) / "spool" / name;
}

std::string TestCups::job_attribute(int job_id, const std::string& name) const {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  const std::string uri = "ipp://localhost/jobs/" + std::to_string(job_id);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
  // cupsDoRequest frees the request itself, so only the response is deleted here. Without a
  // response the attribute is not found and the result is empty.
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  std::string text;
  if (ipp_attribute_t* attr = ippFindAttribute(response, name.c_str(), IPP_TAG_ZERO)) {
    char buffer[1024];
    ippAttributeString(attr, buffer, sizeof buffer);
    text = buffer;
  }
  ippDelete(response);
  return text;
}

std::string TestCups::printer_job_attribute(const std::string& uri, const std::string& name) const {
  char scheme[16], user[64], host[256], resource[256];
  int port = 0;
  httpSeparateURI(HTTP_URI_CODING_ALL, uri.c_str(), scheme, sizeof scheme, user, sizeof user, host,
                  sizeof host, &port, resource, sizeof resource);
  http_t* http =
      httpConnect2(host, port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 10000, nullptr);
  if (http == nullptr) throw std::runtime_error("cannot reach the printer at " + uri);
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
  ipp_t* response = cupsDoRequest(http, request, resource);
  // The jobs come one attribute group each; the newest has the highest id.
  int newest = 0;
  std::string text;
  int id = 0;
  std::string value;
  // Settles one group and resets for the next. With jobs 3, 5 and 4 in that order, the text of 5
  // replaces that of 3 and 4 is ignored. Groups without a job id, such as the operation
  // attributes, keep id 0 and never win. If the newest job lacks the attribute, the result is
  // empty, not an older job's text.
  const auto close_job = [&] {
    if (id > newest) {
      newest = id;
      text = value;
    }
    id = 0;
    value.clear();
  };
  for (ipp_attribute_t* attr = ippFirstAttribute(response); attr != nullptr;
       attr = ippNextAttribute(response)) {
    // A nameless attribute is the separator between two groups.
    if (ippGetName(attr) == nullptr) {
      close_job();
    } else if (std::string(ippGetName(attr)) == "job-id") {
      id = ippGetInteger(attr, 0);
    } else if (name == ippGetName(attr)) {
      char buffer[1024];
      ippAttributeString(attr, buffer, sizeof buffer);
      value = buffer;
    }
  }
  // The last group need not be followed by a separator.
  close_job();
  ippDelete(response);
  httpClose(http);
  return text;
}

// The variable belongs to the whole process, so scopes must nest. TestCups::get() has to run
// before the first scope, since its constructor would overwrite the server set here.
ScopedServer::ScopedServer(const std::string& server) {
  if (const char* current = std::getenv("CUPS_SERVER")) previous_ = current;
  ::setenv("CUPS_SERVER", server.c_str(), 1);
  cupsSetServer(nullptr);
}

ScopedServer::~ScopedServer() {
  ::setenv("CUPS_SERVER", previous_.c_str(), 1);
  cupsSetServer(nullptr);
}

}  // namespace velmora::testing
