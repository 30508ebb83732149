// The native floor a print is measured against: the same steps as the application's print, on
// the same photo file, single-threaded on OpenCV: decode, fit, analysis, gamma table, lift, skin
// protection, denoise, unsharp mask, page. The analysis decides which of the steps run, as it
// does in the application. bench/print_page_bench.mjs runs it beside each print.
//
//   print_floor PHOTO PAPER_W_MM PAPER_H_MM PHOTO_W_MM PHOTO_H_MM DPI [RUNS] [--save PAGE.jpg]
//
// It prints the median of RUNS prints (3 unless given) with fresh memory and with memory
// reused, each with its steps' medians, its page faults and its peak resident size.
//
// Where the floor's work differs from the application's:
// - the photo is worked in 3 channels (B, G, R); the application carries an alpha channel
//   through the decoding, the fit and the analysis, and puts it back after the enhancement;
// - the photo's file is read from disk, not handed over as base64 text, and a JPEG is shrunk
//   while it decodes (1/2, 1/4 or 1/8, keeping at least the printed size);
// - the shown part of the photo is read in place, not copied, and the page is made from it
//   without a canvas in between; the photo sits on whole pixels (the application's canvas
//   draws it on a half pixel where the difference to the page is odd) and an enlarged photo is
//   resized bicubically (the canvas's own high-quality smoothing in the application);
// - the trimming marks (a few hundred pixels) are not drawn, and the page's JPEG is not turned
//   into base64 text.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <opencv2/imgcodecs.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "floor_runs.h"

namespace {

using print_floor::Job;
using print_floor::PrintTimes;
using print_floor::Runs;

constexpr double kDefaultCompensation = 15;
constexpr double kMiB = 1024.0 * 1024.0;

using Figure = double (*)(const PrintTimes&);

struct Step {
  const char* name;
  Figure of;
};

const Step kSteps[] = {
    {"decode", [](const PrintTimes& t) { return t.decode; }},
    {"fit", [](const PrintTimes& t) { return t.fit; }},
    {"analysis", [](const PrintTimes& t) { return t.analysis; }},
    {"gamma", [](const PrintTimes& t) { return t.finish.gamma; }},
    {"denoise", [](const PrintTimes& t) { return t.finish.denoise; }},
    {"lift", [](const PrintTimes& t) { return t.finish.lift; }},
    {"unsharp mask", [](const PrintTimes& t) { return t.finish.sharpen; }},
    {"page", [](const PrintTimes& t) { return t.page; }},
};

double median_of(const std::vector<PrintTimes>& prints, Figure figure) {
  std::vector<double> values;
  for (const PrintTimes& p : prints) values.push_back(figure(p));
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void report(const char* mode, const Runs& runs) {
  const auto& p = runs.prints;
  const auto [low, high] = std::minmax_element(
      p.begin(), p.end(),
      [](const PrintTimes& a, const PrintTimes& b) { return a.total < b.total; });
  std::printf("floor %s: median %.0f ms, min %.0f, max %.0f; steps:", mode,
              median_of(p, [](const PrintTimes& t) { return t.total; }), low->total, high->total);
  for (const Step& step : kSteps)
    std::printf("%s %s %.0f", &step == kSteps ? "" : ",", step.name, median_of(p, step.of));
  const double faults =
      median_of(p, [](const PrintTimes& t) { return static_cast<double>(t.page_faults); });
  std::printf("; %.0f thousand page faults; peak %.0f MiB\n", faults / 1000,
              runs.peak_bytes / kMiB);
}

void describe(const print_floor::PrintRecord& r) {
  std::printf("floor steps: decoded %dx%d (1/%d), photo %dx%d%s, page %dx%d; %s\n", r.decoded.width,
              r.decoded.height, r.shrink_factor, r.photo.width, r.photo.height,
              r.enlarged ? " (finished before it is enlarged)" : "", r.sheet.width, r.sheet.height,
              print_floor::describe(r.plan).c_str());
}

// The page of one more print, for looking at.
void save_page(const Job& job, const std::string& path) {
  print_floor::Workspace workspace;
  print_floor::PrintRecord record;
  print_floor::print_once(job, workspace, record);
  if (!cv::imwrite(path, workspace.page.page, {cv::IMWRITE_JPEG_QUALITY, 95}))
    throw std::runtime_error("cannot write " + path);
}

std::string take_save_option(int& argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--save") != 0) continue;
    std::string path = argv[i + 1];
    std::copy(argv + i + 2, argv + argc, argv + i);
    argc -= 2;
    return path;
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string save = take_save_option(argc, argv);
  if (argc < 7) {
    std::fprintf(stderr,
                 "usage: %s PHOTO PAPER_W_MM PAPER_H_MM PHOTO_W_MM PHOTO_H_MM DPI [RUNS] "
                 "[--save PAGE.jpg]\n",
                 argv[0]);
    return 2;
  }
  const Job job{argv[1],
                std::atof(argv[2]),
                std::atof(argv[3]),
                std::atof(argv[4]),
                std::atof(argv[5]),
                std::atof(argv[6]),
                kDefaultCompensation};
  const int runs = argc > 7 ? std::max(1, std::atoi(argv[7])) : 3;
  try {
    // Fresh first: the prints' processes start from this one before it has touched an image.
    const Runs fresh = print_floor::run_fresh(job, runs);
    describe(fresh.record);
    report("fresh", fresh);
    report("reused", print_floor::run_reused(job, runs));
    if (!save.empty()) save_page(job, save);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "print_floor: %s\n", error.what());
    return 1;
  }
}
