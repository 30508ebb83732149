/*
 * Runs Little CMS transforms over bands of rows in parallel and collects the library's error text.
 * The calling thread converts the first band itself while workers take the others, and the call
 * returns once all are done. Error text is kept per thread, so callers clear it before an
 * operation and take it after a failure on the same thread.
 */
#include "color_management/color_transform.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace velmora::color_management {
namespace {

// Bands smaller than this cost more to hand out than they save.
constexpr std::uint32_t kMinRowsPerBand = 64;
constexpr unsigned kMaxThreads = 8;

thread_local std::string lcms_message;

void record_lcms_message(cmsContext, cmsUInt32Number, const char* text) {
  lcms_message = text != nullptr ? text : "";
}

void install_handler() {
  static std::once_flag once;
  std::call_once(once, [] { cmsSetLogErrorHandler(record_lcms_message); });
}

}  // namespace

void transform_pixels(cmsHTRANSFORM transform, std::span<const std::uint8_t> in,
                      std::span<std::uint8_t> out, std::uint32_t width, std::uint32_t height,
                      unsigned threads) {
  const std::size_t row_bytes = std::size_t{width} * 3;
  const auto band_of = [&](std::uint32_t first, std::uint32_t last) {
    cmsDoTransform(transform, in.data() + first * row_bytes, out.data() + first * row_bytes,
                   static_cast<cmsUInt32Number>(std::size_t{last - first} * width));
  };
  // No band is left without rows, and a height of 0 still gives one band, of zero pixels.
  const unsigned bands = std::clamp(threads, 1u, std::max(1u, height));
  if (bands == 1) {
    band_of(0, height);
    return;
  }
  // The workers use this frame's locals through `band_of`; jthread joins on destruction, which
  // keeps those locals alive until the last band ends.
  std::vector<std::jthread> workers;
  workers.reserve(bands - 1);
  for (unsigned band = 1; band < bands; ++band) {
    // The 64-bit product cannot overflow, and each band starts where the previous one ends: 100
    // rows in 3 bands give 0-33, 33-66 and 66-100.
    const auto first = static_cast<std::uint32_t>(std::uint64_t{height} * band / bands);
    const auto last = static_cast<std::uint32_t>(std::uint64_t{height} * (band + 1) / bands);
    workers.emplace_back([=] { band_of(first, last); });
  }
  band_of(0, static_cast<std::uint32_t>(height / bands));
}

unsigned conversion_threads(std::uint32_t height) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // For example, 200 rows allow 3 threads, while 1000 rows allow 15, which the cap cuts to 8.
  const unsigned by_rows = std::max(1u, height / kMinRowsPerBand);
  return std::min({cores, by_rows, kMaxThreads});
}

std::string take_lcms_message() {
  install_handler();
  return std::exchange(lcms_message, std::string{});
}

void clear_lcms_message() {
  install_handler();
  lcms_message.clear();
}

}  // namespace velmora::color_management
