// Uploads over loopback to the upload server running in a child process of its own for each
// benchmark, so that the server's peak memory can be read from the kernel (VmHWM) apart from the
// client's and from what an earlier benchmark left in the allocator.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_app.h"
#include "http_server/content_buffer.h"
#include "http_server/disposition.h"
#include "http_server/multipart_parser.h"
#include "http_server/server.h"
#include "http_server/state.h"
#include "shell/app.h"

namespace {

using namespace velmora;

constexpr const char* BOUNDARY = "velmoraBenchBoundary";

using bench::BenchApp;

struct Child {
  pid_t pid = -1;
  std::uint16_t port = 0;
  char token[32] = {};
  std::filesystem::path upload_dir;
};
Child child;
std::filesystem::path scratch;

[[noreturn]] void serve_in_child(int port_pipe, const std::filesystem::path& upload_dir) {
  std::freopen("/dev/null", "w", stdout);
  std::freopen("/dev/null", "w", stderr);
  BenchApp app(upload_dir.parent_path());
  const auto state = http_server::AppState::create(app, upload_dir);
  if (!state) std::_Exit(1);
  auto server = http_server::RunningServer::start(*state, 0);
  const std::uint16_t port = server ? (*server)->port() : 0;
  if (::write(port_pipe, &port, sizeof port) != sizeof port) std::_Exit(1);
  if (::write(port_pipe, state->access_token.data(), sizeof child.token) != sizeof child.token) {
    std::_Exit(1);
  }
  ::pause();
  std::_Exit(0);
}

long status_kib(const char* field) {
  std::ifstream status("/proc/" + std::to_string(child.pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

// Forked while this process runs no thread besides its main one, and before the benchmark's body
// is made, so that the two processes share as few pages to be copied on writing as can be.
bool start_child() {
  child.upload_dir = scratch / "upload";
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return false;
  child.pid = ::fork();
  if (child.pid == 0) serve_in_child(pipe_ends[1], child.upload_dir);
  const bool started = ::read(pipe_ends[0], &child.port, sizeof child.port) == sizeof child.port &&
                       child.port != 0 &&
                       ::read(pipe_ends[0], child.token, sizeof child.token) == sizeof child.token;
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
  return started;
}

void stop_child() {
  ::kill(child.pid, SIGTERM);
  ::waitpid(child.pid, nullptr, 0);
}

// A whole 2 × 2 PNG file: the server decodes it as the library would.
const std::string SMALL_PNG(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00"
    "\x00\x02\x08\x02\x00\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x10\x49\x44\x41\x54\x78\xda\x63"
    "\x38\x91\x62\x04\x44\x0c\x10\x0a\x00\x28\xae\x05\x79\xaa\xe0\x88\x61\x00\x00\x00\x00\x49"
    "\x45\x4e\x44\xae\x42\x60\x82",
    73);

std::string form(std::size_t size) {
  std::string body = std::string("--") + BOUNDARY +
                     "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"p.jpg\"\r\n"
                     "Content-Type: image/jpeg\r\n\r\n";
  body += SMALL_PNG;  // a whole photo, padded after its end, so that the server keeps it
  body.append(size - SMALL_PNG.size(), 'p');
  body += std::string("\r\n--") + BOUNDARY + "--\r\n";
  return body;
}

// The body is sent from where it lies: handing the client a copy of it to send would cost the
// client a 20 MiB copy into fresh memory per upload, and it runs on the same machine.
bool upload(const std::string& body) {
  httplib::Client client("127.0.0.1", child.port);
  client.set_read_timeout(60);
  client.set_write_timeout(60);
  auto response = client.Post(
      "/upload?token=" + std::string(child.token, sizeof child.token), body.size(),
      [&body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        return sink.write(body.data() + offset, length);
      },
      std::string("multipart/form-data; boundary=") + BOUNDARY);
  return response && response->status == 200;
}

void clear_uploads() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(child.upload_dir, ignored)) {
    std::filesystem::remove(entry.path(), ignored);
  }
}

// Reports the server's peak resident memory above its resting size, against the bytes in flight.
void report_memory(benchmark::State& state, long rest_kib, std::size_t in_flight) {
  const double peak = static_cast<double>(status_kib("VmHWM:") - rest_kib) * 1024.0;
  stop_child();
  state.counters["server_peak_MiB"] = peak / (1 << 20);
  state.counters["peak_per_byte_in_flight"] = peak / static_cast<double>(in_flight);
}

void BM_Upload20MiB(benchmark::State& state) {
  const std::size_t size = 20u << 20;
  if (!start_child()) return state.SkipWithError("the server did not start");
  const long rest = status_kib("VmHWM:");
  const std::string body = form(size);
  for (auto _ : state) {
    if (!upload(body)) state.SkipWithError("upload failed");
    state.PauseTiming();
    clear_uploads();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  report_memory(state, rest, size);
}
BENCHMARK(BM_Upload20MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EightConcurrent5MiB(benchmark::State& state) {
  const std::size_t size = 5u << 20;
  if (!start_child()) return state.SkipWithError("the server did not start");
  const long rest = status_kib("VmHWM:");
  const std::string body = form(size);
  for (auto _ : state) {
    std::vector<std::thread> uploads;
    std::atomic<bool> failed = false;
    for (int i = 0; i < 8; ++i) {
      uploads.emplace_back([&] {
        if (!upload(body)) failed = true;
      });
    }
    for (auto& thread : uploads) thread.join();
    if (failed) state.SkipWithError("an upload failed");
    state.PauseTiming();
    clear_uploads();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 8 * size));
  report_memory(state, rest, 8 * size);
}
BENCHMARK(BM_EightConcurrent5MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The server's own share of an upload, without the network and the file: the form read in the
// pieces the HTTP library hands on, its content gathered in fresh memory as the session does.
void BM_ReadForm20MiB(benchmark::State& state) {
  constexpr std::size_t PIECE = 4096;
  const std::size_t size = 20u << 20;
  const std::string body = form(size);
  for (auto _ : state) {
    http_server::ContentBuffer content;
    http_server::MultipartParser parser(
        BOUNDARY,
        {[&](const http_server::PartHead&) { return content.reserve(body.size()); },
         [&](std::string_view bytes) { return content.append(bytes.data(), bytes.size()); }});
    for (std::size_t at = 0; at < body.size(); at += PIECE) {
      parser.feed(std::string_view(body).substr(at, PIECE));
    }
    if (!parser.complete() || content.size() != size) state.SkipWithError("form not read");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ReadForm20MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// A part's header line of 8 KiB made to be slow to read: every quote could end the name, and every
// file-name parameter after it could begin the file name, yet the line never reads to its end.
void BM_CraftedDispositionLine(benchmark::State& state) {
  std::string line = "Content-Disposition: form-data; name=\"";
  while (line.size() < 8180) line += "\"; filename=\"a";
  for (auto _ : state) benchmark::DoNotOptimize(http_server::read_disposition(line));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_CraftedDispositionLine)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  char pattern[] = "/tmp/velmora-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  scratch = pattern;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(scratch);
  return 0;
}
