// The library under load, through the command table as the page calls it: how long the cheap
// commands (file metadata, the frame-size catalogue, the listing) take to answer while 200 imports
// of a 12-megapixel JPEG run; and the peak resident memory of eight whole-file reads of 400 MiB
// at once, measured in a process of its own (this program run again) so that nothing else counts.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>
#include <vips/vips8>

#include "app/command_table.h"
#include "bench_app.h"
#include "shell/app.h"
#include "shell/delivery.h"

// Both benchmarks send commands by name through send(), which returns a future that Done fulfils
// when the reply comes. The first keeps 200 imports in flight and times small commands one after
// another until the last import sent has answered. The second starts this executable again with an
// environment variable set; main() sees it and runs only the reads, and the parent picks up the
// printed peak from a file.
extern char** environ;

namespace {

using namespace velmora;
using Clock = std::chrono::steady_clock;

using bench::BenchApp;

// Keeps whether the call resolved and drops the reply at once.
class Done : public shell::Responder {
 public:
  explicit Done(std::promise<bool> promise) : promise_(std::move(promise)) {}
  // A promise takes one value: a second answer to the same call would throw std::future_error.
  void resolve(nlohmann::ordered_json) override { promise_.set_value(true); }
  void resolve(core::JsonText) override { promise_.set_value(true); }
  void reject(std::string text) override {
    std::fprintf(stderr, "rejected: %s\n", text.c_str());
    promise_.set_value(false);
  }

 private:
  std::promise<bool> promise_;
};

std::future<bool> send(shell::App& app, std::string command, nlohmann::json args) {
  std::promise<bool> promise;
  // The future has to be taken before the promise moves into Done; afterwards the local promise
  // has no shared state.
  auto answered = promise.get_future();
  shell::deliver_call(
      lib::invoke_handler, app,
      {std::move(command), std::move(args), nullptr, std::make_unique<Done>(std::move(promise))});
  return answered;
}

// Blocks until the reply arrives, so the time covers queueing as well as the command's own work. A
// rejected command ends the program, since its time would mean nothing.
double millis_of_call(shell::App& app, const std::string& command, const nlohmann::json& args) {
  const auto start = Clock::now();
  if (!send(app, command, args).get()) std::abort();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::filesystem::path scratch_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-load-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so the pattern must be a writable string and holds the
  // real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

void write_camera_jpeg(const std::filesystem::path& path) {
  const vips::VImage xy = vips::VImage::xyz(4000, 3000);
  // Noise over the gradients keeps the JPEG from compressing to an unrealistically small file. The
  // third band's divisor, 7000, is the largest x + y, 4000 + 3000, which keeps its ramp within 0
  // to 255.
  const vips::VImage noise = vips::VImage::gaussnoise(4000, 3000);
  vips::VImage::bandjoin({xy[0] * (255.0 / 4000) + noise, xy[1] * (255.0 / 3000) + noise,
                          (xy[0] + xy[1]) * (255.0 / 7000) + noise})
      .cast(VIPS_FORMAT_UCHAR)
      .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
      .jpegsave(path.c_str(), vips::VImage::option()->set("Q", 90));
}

struct Latencies {
  std::vector<double> millis;
  void add(double value) { millis.push_back(value); }
  // Needs at least one recorded value: on an empty vector the iterator points at nothing.
  double max() const { return *std::ranges::max_element(millis); }
  // Sorts the values in place and takes the upper middle one: of four values, the third.
  double median() {
    std::ranges::sort(millis);
    return millis[millis.size() / 2];
  }
};

void BM_CheapCommandsUnder200Imports(benchmark::State& state) {
  const auto folder = scratch_folder();
  BenchApp app(folder / "data");
  if (!send(app, "init_photo_database", nlohmann::json::object()).get()) std::abort();
  const auto source = folder / "camera.jpg";
  write_camera_jpeg(source);
  const nlohmann::json file = {{"filePath", source.string()}};
  Latencies metadata, catalogue, listing;
  double imports_ms = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    std::vector<std::future<bool>> imports;
    for (int i = 0; i < 200; ++i) imports.push_back(send(app, "import_photo_from_path", file));
    // Looks only at the import sent last, without waiting. Earlier ones may still be running when
    // it answers, so the loop after the measurements collects all 200.
    const auto busy = [&] {
      return imports.back().wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    };
    while (busy()) {
      metadata.add(millis_of_call(app, "get_file_metadata", file));
      catalogue.add(millis_of_call(app, "get_all_frame_sizes", nlohmann::json::object()));
      listing.add(millis_of_call(app, "get_all_photos", nlohmann::json::object()));
    }
    for (auto& import : imports) {
      if (!import.get()) std::abort();
    }
    // Measured from before the first send to the last import collected, so it includes whatever
    // the small commands cost the imports.
    imports_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  state.counters["metadata_median_ms"] = metadata.median();
  state.counters["metadata_max_ms"] = metadata.max();
  state.counters["frame_sizes_max_ms"] = catalogue.max();
  state.counters["listing_max_ms"] = listing.max();
  state.counters["imports_ms"] = imports_ms;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CheapCommandsUnder200Imports)->Iterations(1)->Unit(benchmark::kMillisecond);

long peak_resident_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // VmHWM is the kernel's high-water mark of resident memory, in kB. stol skips the blanks after
    // the label and stops at the unit.
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  return -1;
}

constexpr const char* READS_FILE = "VELMORA_BENCH_READS_FILE";

// This program run again: the eight reads at once, then its peak resident size in KiB on
// standard output.
int eight_reads(const char* path) {
  BenchApp app(std::filesystem::path(path).parent_path());
  std::vector<std::future<bool>> reads;
  for (int i = 0; i < 8; ++i) {
    reads.push_back(send(app, "read_file_as_base64", {{"filePath", std::string(path)}}));
  }
  // All eight are sent before the first wait, so they can overlap; the peak is read only once each
  // has answered.
  for (auto& read : reads) {
    if (!read.get()) return 1;
  }
  std::printf("%ld\n", peak_resident_kib());
  return 0;
}

void BM_EightReadsOf400MiB(benchmark::State& state) {
  const auto folder = scratch_folder();
  const auto file = folder / "large.bin";
  {
    std::ofstream out(file, std::ios::binary);
    const std::string block(1 << 20, 'v');
    for (int i = 0; i < 400; ++i) out << block;
  }
  long peak_kib = 0;
  for (auto _ : state) {
    const auto output = folder / "peak.txt";
    // The parent's pid is written into the command because /proc/self/exe would name the shell
    // there. With exec the program replaces the shell, so the pid waited for is the one that does
    // the reads.
    const std::string command =
        "exec /proc/" + std::to_string(getpid()) + "/exe > " + output.string();
    const std::string setting = std::string(READS_FILE) + "=" + file.string();
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
    // The array holds pointers only, so `setting` must outlive the spawn; the null entry marks its
    // end.
    env.push_back(const_cast<char*>(setting.c_str()));
    env.push_back(nullptr);
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), env.data()) != 0)
      std::abort();
    int status = 0;
    waitpid(pid, &status, 0);
    // A rejected read makes the child exit with 1, which stops the run here before a peak is taken
    // from its output.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
    std::ifstream(output) >> peak_kib;
  }
  state.counters["peak_MiB"] = static_cast<double>(peak_kib) / 1024;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_EightReadsOf400MiB)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Tested before anything else: the child must not start the benchmarks, which would spawn it
  // again, and libvips set up here would add to the peak it reports.
  if (const char* path = std::getenv(READS_FILE)) return eight_reads(path);
  if (VIPS_INIT(argv[0]) != 0) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
