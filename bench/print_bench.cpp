// The print path for a Letter page at 300 and 600 dpi (2550 x 3300 and 5100 x 6600 pixels, JPEG
// quality 95, photo-like content): decoding, the conversion to a printer profile with lookup
// tables, and the whole print from base64 to a job queued on the private test scheduler: the
// 600 dpi page on its IPP printer and on a 1200 dpi queue (drawn at twice its size), the 300 dpi
// page on a 300 dpi queue that writes a file. Beside the unconverted page, which goes into the job
// as it is, `lp` queues the same JPEG file; the print's peak memory is what the process holds above
// where it was before the call.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "color_management/color_management.h"
#include "core/base64.h"
#include "icc_fixtures.h"
#include "printing/page_image.h"
#include "printing/printing_cups.h"
#include "test_cups.h"
#include "test_images.h"

namespace {

namespace fs = std::filesystem;
using velmora::color_management::PixelImage;

// Gradients with grain, as a scanned or camera photo has: flat pages would flatter every stage.
PixelImage photo_like(std::uint32_t width, std::uint32_t height) {
  PixelImage image{width, height, 3, velmora::color_management::Sample::U8, {}};
  image.pixels.resize(std::size_t{width} * height * 3);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> grain(-14, 14);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = image.pixels.data() + (std::size_t{y} * width + x) * 3;
      const int base[3] = {static_cast<int>(255 * x / width), static_cast<int>(255 * y / height),
                           static_cast<int>(128 + 100 * ((x / 300 + y / 300) % 2))};
      for (int c = 0; c < 3; ++c)
        p[c] = static_cast<std::uint8_t>(std::clamp(base[c] + grain(random), 0, 255));
    }
  }
  return image;
}

double resident_mb() {
  long pages = 0, resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

// The highest resident size above the one at its start, sampled every millisecond.
class PeakAbove {
 public:
  PeakAbove()
      : start_(resident_mb()), sampler_([this] {
          while (!done_) {
            peak_ = std::max(peak_.load(), resident_mb());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}
  double stop() {
    done_ = true;
    sampler_.join();
    return std::max(peak_.load(), resident_mb()) - start_;
  }

 private:
  double start_;
  std::atomic<double> peak_{0};
  std::atomic<bool> done_{false};
  std::thread sampler_;
};

struct Page {
  std::vector<std::uint8_t> jpeg;
  std::string base64;
};

const Page& page(std::uint32_t width) {
  static std::map<std::uint32_t, Page> pages;
  auto& found = pages[width];
  if (found.jpeg.empty()) {
    found.jpeg = velmora::testing::jpeg_of(photo_like(width, width * 22 / 17));
    found.base64 = velmora::core::base64::encode(found.jpeg);
  }
  return found;
}

const fs::path& clut_profile() {
  static const fs::path path = [] {
    fs::path file = fs::temp_directory_path() / "velmora-bench-printer.icc";
    velmora::testing::write_clut_printer_profile(file);
    return file;
  }();
  return path;
}

// A 300 dpi queue made from the IPP printer's description, writing each job to one file.
const std::string& queue_at_300_dpi() {
  static const std::string name = [] {
    auto& cups = velmora::testing::TestCups::get();
    const fs::path root = cups.value("CUPS_TEST_ROOT");
    std::ifstream in(root / "etc/ppd/test-ipp.ppd");
    std::ofstream out(root / "bench-300.ppd");
    for (std::string line; std::getline(in, line);) {
      for (auto at = line.find("600"); at != std::string::npos; at = line.find("600", at)) {
        line.replace(at, 3, "300");
      }
      out << line << "\n";
    }
    out.close();
    velmora::testing::run_program({"lpadmin", "-p", "bench-300", "-E", "-v",
                                   "file://" + (root / "bench-300.pdf").string(), "-P",
                                   (root / "bench-300.ppd").string()});
    return std::string("bench-300");
  }();
  return name;
}

// The queue of the page's own resolution, or the test scheduler's 1200 dpi queue.
std::string queue_for(std::uint32_t width, bool at_1200_dpi = false) {
  if (at_1200_dpi) return "test-1200";
  return width == 2550 ? queue_at_300_dpi() : velmora::testing::TestCups::get().queue();
}

fs::path kept_job(const std::string& queue) {
  auto& cups = velmora::testing::TestCups::get();
  if (queue == "bench-300") return fs::path(cups.value("CUPS_TEST_ROOT")) / "bench-300.pdf";
  if (queue == "test-1200") return cups.job_document(cups.last_job_id(queue));
  return cups.newest_printer_file().value_or(fs::path());
}

velmora::printing::PrintSettings letter(const std::string& queue, bool convert) {
  velmora::printing::PrintSettings settings;
  settings.printer_name = queue;
  settings.paper_width_mm = 215.9f;
  settings.paper_height_mm = 279.4f;
  settings.border_mm = 25.4f;
  settings.color_mode = "RGB";
  settings.orientation = "Portrait";
  settings.fit_mode = "Fill";
  if (convert) settings.printer_icc_path = clut_profile().string();
  return settings;
}

void decode(benchmark::State& state) {
  const Page& p = page(static_cast<std::uint32_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(velmora::printing::decode_page(p.jpeg));
}

void convert(benchmark::State& state) {
  const auto image =
      velmora::printing::decode_page(page(static_cast<std::uint32_t>(state.range(0))).jpeg);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        velmora::color_management::apply_printer_profile(image->image, clut_profile().string()));
  }
}

// From the base64 text to the job queued; the printer's copy of the last job against the page.
void print(benchmark::State& state) {
  auto& cups = velmora::testing::TestCups::get();
  const auto width = static_cast<std::uint32_t>(state.range(0));
  const Page& p = page(width);
  const std::string queue = queue_for(width, state.range(2) != 0);
  const auto settings = letter(queue, state.range(1) != 0);
  std::ostream quiet(nullptr);
  double peak = 0;
  for (auto _ : state) {
    PeakAbove memory;
    const auto printed = velmora::printing::print_photo_cups(p.base64, settings, quiet);
    peak = std::max(peak, memory.stop());
    if (!printed.ok()) state.SkipWithError(printed.error().c_str());
  }
  state.counters["peak_above_start_MB"] = peak;
  cups.wait_for_job(cups.last_job_id(queue), queue);
  if (const fs::path file = kept_job(queue); fs::exists(file)) {
    state.counters["job_vs_page_jpeg"] =
        static_cast<double>(fs::file_size(file)) / static_cast<double>(p.jpeg.size());
  }
  state.counters["page_jpeg_MB"] = static_cast<double>(p.jpeg.size()) / 1e6;
}

// `lp` queueing the same page's JPEG file on the same queue: the floor of handing it over.
void lp(benchmark::State& state) {
  auto& cups = velmora::testing::TestCups::get();
  const Page& p = page(static_cast<std::uint32_t>(state.range(0)));
  const fs::path file = fs::path(cups.value("CUPS_TEST_HOME")) / "bench-page.jpg";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(p.jpeg.data()),
             static_cast<std::streamsize>(p.jpeg.size()));
  const std::string queue = queue_for(static_cast<std::uint32_t>(state.range(0)));
  for (auto _ : state) {
    velmora::testing::run_program({"lp", "-d", queue, "-t", "Photo Print", file.string()});
  }
  cups.wait_for_job(cups.last_job_id(queue), queue);
  fs::remove(file);
}

BENCHMARK(decode)->Arg(2550)->Arg(5100)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(convert)->Arg(2550)->Arg(5100)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(print)
    ->ArgNames({"width", "convert", "at_1200_dpi"})
    ->Args({2550, 0, 0})
    ->Args({2550, 1, 0})
    ->Args({5100, 0, 0})
    ->Args({5100, 1, 0})
    ->Args({5100, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK(lp)
    ->ArgName("width")
    ->Arg(5100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
