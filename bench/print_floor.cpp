// The floor a print is measured against: libvips makes the same page from the same photo file
// (decoded and shrunk at once, the photo cut to fill its target, sharpened, centred on a white
// sheet of the paper's size, JPEG quality 95) and reports the median time of a few runs and the
// process's peak resident memory. bench/print_page_bench.mjs runs it beside each print.
//
//   print_floor PHOTO PAPER_W_MM PAPER_H_MM PHOTO_W_MM PHOTO_H_MM DPI [RUNS]
//
// The target is turned to the photo's orientation, as the application turns the frame.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>
#include <vips/vips8>

namespace {

using vips::VImage;

constexpr double kMmPerInch = 25.4;

struct Job {
  std::string photo;
  double paper_w_mm, paper_h_mm, photo_w_mm, photo_h_mm, dpi;
  int runs;
};

int pixels(double mm, double dpi) { return static_cast<int>(std::lround(mm / kMmPerInch * dpi)); }

std::size_t make_page(const Job& job) {
  const VImage header = VImage::new_from_file(job.photo.c_str());
  int width = pixels(job.photo_w_mm, job.dpi);
  int height = pixels(job.photo_h_mm, job.dpi);
  if ((header.width() > header.height()) != (width > height)) std::swap(width, height);
  const VImage photo = VImage::thumbnail(job.photo.c_str(), width,
                                         VImage::option()
                                             ->set("height", height)
                                             ->set("crop", VIPS_INTERESTING_CENTRE)
                                             ->set("size", VIPS_SIZE_BOTH));
  const int page_w = pixels(job.paper_w_mm, job.dpi);
  const int page_h = pixels(job.paper_h_mm, job.dpi);
  const VImage page = photo.sharpen().embed(
      (page_w - width) / 2, (page_h - height) / 2, page_w, page_h,
      VImage::option()->set("extend", VIPS_EXTEND_BACKGROUND)->set("background", 255.0));
  VipsBlob* jpeg = page.jpegsave_buffer(VImage::option()->set("Q", 95));
  const std::size_t length = VIPS_AREA(jpeg)->length;
  vips_area_unref(VIPS_AREA(jpeg));
  return length;
}

double peak_resident_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

int run(const Job& job) {
  std::vector<double> times;
  for (int i = 0; i < job.runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const std::size_t bytes = make_page(job);
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    if (bytes == 0) return 1;
  }
  std::sort(times.begin(), times.end());
  std::printf("floor: median %.0f ms, min %.0f, max %.0f; peak %.0f MB\n", times[times.size() / 2],
              times.front(), times.back(), peak_resident_mb());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7 || VIPS_INIT(argv[0]) != 0) {
    std::fprintf(stderr, "usage: %s PHOTO PAPER_W_MM PAPER_H_MM PHOTO_W_MM PHOTO_H_MM DPI [RUNS]\n",
                 argv[0]);
    return 2;
  }
  vips_cache_set_max(0);
  const Job job{argv[1],
                std::atof(argv[2]),
                std::atof(argv[3]),
                std::atof(argv[4]),
                std::atof(argv[5]),
                std::atof(argv[6]),
                argc > 7 ? std::max(1, std::atoi(argv[7])) : 5};
  try {
    return run(job);
  } catch (const vips::VError& error) {
    std::fprintf(stderr, "print_floor: %s\n", error.what());
    return 1;
  }
}
