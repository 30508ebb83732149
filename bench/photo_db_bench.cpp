// The photo library's heavy paths: importing a 24-megapixel JPEG, upright (orientation 1) and as a
// camera held upright writes it (orientation 6, a quarter turn), beside decoding the same file
// whole, with the peak resident memory of an import; and listing a library of 10,000 photos with
// its JSON reply text. The benchmarks' argument is the orientation tag.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>
#include <vips/vips8>

#include "core/json_write.h"
#include "core/times.h"
#include "photo_db/database.h"
#include "photo_db/image_codec.h"

namespace {

using velmora::photo_db::PhotoDatabase;
using vips::VImage;

// A private folder, removed at exit: after the libraries opened in it, which are made later and
// so destroyed earlier.
struct ScratchFolder {
  std::filesystem::path path;
  ~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(path, error);
    if (error) std::fprintf(stderr, "%s not removed: %s\n", path.c_str(), error.message().c_str());
  }
};

const std::filesystem::path& scratch() {
  static const ScratchFolder folder = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return ScratchFolder{pattern};
  }();
  return folder.path;
}

// 6000 × 4000, smooth gradients with fine noise, JPEG quality 90: about the size of a camera file,
// tagged with the orientation unless it is 1.
std::vector<std::uint8_t> make_camera_jpeg(int orientation) {
  const VImage xy = VImage::xyz(6000, 4000);
  const VImage noise = VImage::gaussnoise(6000, 4000, VImage::option()->set("sigma", 6.0));
  const VImage r = xy[0] * (255.0 / 6000) + noise;
  const VImage g = xy[1] * (255.0 / 4000) + noise;
  const VImage b = (xy[0] + xy[1]) * (255.0 / 10000) + noise;
  VImage rgb = VImage::bandjoin({r, g, b})
                   .cast(VIPS_FORMAT_UCHAR)
                   .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
  if (orientation != 1) rgb.set("orientation", orientation);
  VipsBlob* blob = rgb.jpegsave_buffer(VImage::option()->set("Q", 90));
  const auto* data = static_cast<const std::uint8_t*>(VIPS_AREA(blob)->data);
  std::vector<std::uint8_t> out(data, data + VIPS_AREA(blob)->length);
  vips_area_unref(VIPS_AREA(blob));
  return out;
}

const std::vector<std::uint8_t>& camera_jpeg(std::int64_t orientation) {
  static const auto files = [] {
    // libvips as the library sets it up (no operation cache), and the memory the fixtures took
    // handed back, so that the imports' peak is their own.
    if (VIPS_INIT("photo_db_bench") != 0) std::abort();
    vips_cache_set_max(0);
    std::map<std::int64_t, std::vector<std::uint8_t>> made = {{1, make_camera_jpeg(1)},
                                                              {6, make_camera_jpeg(6)}};
    malloc_trim(0);
    return made;
  }();
  return files.at(orientation);
}

PhotoDatabase open_library(const std::string& name) {
  auto db = PhotoDatabase::open(scratch() / (name + ".db"), scratch() / name);
  if (!db) {
    std::fprintf(stderr, "%s\n", db.error().display().c_str());
    std::abort();
  }
  return std::move(*db);
}

// The kernel's high-water mark of resident memory, reset so that each import measures its own.
void reset_peak_memory() { std::ofstream("/proc/self/clear_refs") << "5"; }
double peak_memory_mb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// One import in a new process, as the application makes it: file read, decode, thumbnail, files
// written, row inserted. Answers its peak resident memory.
double import_once(const char* file) {
  if (VIPS_INIT("photo_db_bench") != 0) return -1;
  vips_cache_set_max(0);
  auto db = open_library("once");
  auto photo = db.import_photo_from_path(file);
  if (!photo) {
    std::fprintf(stderr, "%s\n", photo.error().display().c_str());
    return -1;
  }
  return peak_memory_mb();
}

double fresh_process_import_peak_mb(const std::vector<std::uint8_t>& bytes) {
  const auto file = scratch() / ("camera_" + std::to_string(bytes.size()) + ".jpg");
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  const std::string command =
      "/proc/" + std::to_string(getpid()) + "/exe --import-once " + file.string();
  std::FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return -1;
  double peak = -1;
  if (std::fscanf(child, "%lf", &peak) != 1) peak = -1;
  pclose(child);
  return peak;
}

// The whole image decoded at full size, as stored (a decode alone does not turn it).
void decode_only(benchmark::State& state) {
  const auto& bytes = camera_jpeg(state.range(0));
  for (auto _ : state) {
    VipsBlob* blob = vips_blob_new(nullptr, bytes.data(), bytes.size());
    const VImage image =
        VImage::jpegload_buffer(blob, VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
    benchmark::DoNotOptimize(image.avg());
    vips_area_unref(VIPS_AREA(blob));
  }
  state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(decode_only)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

void thumbnail_only(benchmark::State& state) {
  const auto& bytes = camera_jpeg(state.range(0));
  for (auto _ : state) {
    auto thumbnail = velmora::photo_db::make_thumbnail(bytes);
    if (!thumbnail) state.SkipWithError(thumbnail.error().c_str());
    benchmark::DoNotOptimize(thumbnail);
  }
}
BENCHMARK(thumbnail_only)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole addition: decode, thumbnail, both files written, row inserted and read back.
void import_24mp(benchmark::State& state) {
  const auto& bytes = camera_jpeg(state.range(0));
  auto db = open_library("import_" + std::to_string(state.range(0)));
  double peak = 0;
  double before = 0;
  for (auto _ : state) {
    reset_peak_memory();
    before = std::max(before, peak_memory_mb());
    auto photo = db.add_photo("camera.jpg", bytes, "jpg");
    if (!photo) state.SkipWithError(photo.error().display().c_str());
    peak = std::max(peak, peak_memory_mb());
  }
  // Resident memory before and at the peak of an import in this process (which also made the
  // fixture), and the peak of a fresh process that starts, reads the file and imports it once.
  state.counters["rss_before_MB"] = before;
  state.counters["fresh_process_peak_MB"] = fresh_process_import_peak_mb(bytes);
  state.counters["peak_rss_MB"] = peak;
}
BENCHMARK(import_24mp)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

// Rows as an addition writes them, without their files (a listing reads none).
void fill_listing_library() {
  std::string insert = "BEGIN;";
  const auto now = velmora::core::UtcTime::now();
  for (int i = 0; i < 10000; ++i) {
    velmora::core::UtcTime time = now;
    time.seconds -= std::chrono::seconds(i);
    const std::string id = "00000000-0000-4000-8000-" + std::to_string(100000000000 + i);
    insert +=
        "INSERT INTO photos (id, original_name, file_path, thumbnail_path, file_size, "
        "upload_time, width, height, format) VALUES ('" +
        id + "', 'IMG_" + std::to_string(i) + ".JPG', '/home/user/.local/share/velmora/photos/" +
        id + ".jpg', '/home/user/.local/share/velmora/photos/thum_" + id + ".jpg', 4500000, '" +
        velmora::core::format_stored_time(time) + "', 6000, 4000, 'jpg');";
  }
  insert += "COMMIT;";
  sqlite3* raw = nullptr;
  sqlite3_open((scratch() / "listing.db").c_str(), &raw);
  char* message = nullptr;
  if (sqlite3_exec(raw, insert.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::fprintf(stderr, "%s\n", message);
    std::abort();
  }
  sqlite3_close(raw);
}

PhotoDatabase& list_10000_photos_library() {
  static PhotoDatabase db = [] {
    auto opened = open_library("listing");
    fill_listing_library();
    return opened;
  }();
  return db;
}

long minor_page_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Runs `list_once(db)`, which answers the reply's length, and counts the pages first touched per
// listing: on a virtual machine each costs microseconds, so memory taken afresh weighs in the time.
template <class F>
void run_listing(benchmark::State& state, F list_once) {
  auto& db = list_10000_photos_library();
  std::size_t reply_bytes = 0;
  const long faults = minor_page_faults();
  for (auto _ : state) reply_bytes = list_once(db);
  state.counters["page_faults"] =
      static_cast<double>(minor_page_faults() - faults) / static_cast<double>(state.iterations());
  state.counters["reply_MB"] = static_cast<double>(reply_bytes) / 1e6;
}

velmora::photo_db::PhotoList rows_of(PhotoDatabase& db) {
  auto list = db.get_all_photos();
  if (!list) {
    std::fprintf(stderr, "%s\n", list.error().display().c_str());
    std::abort();
  }
  return std::move(*list);
}

// The rows alone; the whole reply as the command answers it, the JSON text written straight from
// the rows as they are read; and the same text by way of the rows and a JSON tree, the form every
// other command's reply takes.
void list_10000_photos_rows_only(benchmark::State& state) {
  run_listing(state, [](PhotoDatabase& db) {
    benchmark::DoNotOptimize(rows_of(db));
    return std::size_t{0};
  });
}
BENCHMARK(list_10000_photos_rows_only)->Unit(benchmark::kMillisecond)->UseRealTime();

void list_10000_photos(benchmark::State& state) {
  run_listing(state, [](PhotoDatabase& db) {
    auto text = db.get_all_photos_json();
    if (!text) std::abort();
    return text->text.size();
  });
}
BENCHMARK(list_10000_photos)->Unit(benchmark::kMillisecond)->UseRealTime();

void list_10000_photos_through_tree(benchmark::State& state) {
  using namespace velmora::core;
  run_listing(state, [](PhotoDatabase& db) {
    return json_write::to_text(json_write::write(rows_of(db))).size();
  });
}
BENCHMARK(list_10000_photos_through_tree)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--import-once") {
    std::printf("%.1f\n", import_once(argv[2]));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
