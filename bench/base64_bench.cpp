// Base64 of a 10 MiB buffer, ours beside OpenSSL's block codec: the page of a print and every
// thumbnail cross the bridge as base64.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>
#include <vector>

#include "core/base64.h"

namespace {

// Four benchmarks share one payload and its encoded text, both built on first use and kept for the
// whole run. Encoding reads the payload; decoding, ours and OpenSSL's, reads the text our encoder
// made. Throughput in all four is counted in raw bytes, not base64 characters, so encode and
// decode rates compare directly.
constexpr std::size_t kSize = 10 * 1024 * 1024;

const std::vector<std::uint8_t>& payload() {
  static const auto data = [] {
    std::vector<std::uint8_t> bytes(kSize);
    std::mt19937_64 random(42);
    // The fixed seed gives the same bytes on each run, so timings from separate runs stay
    // comparable.
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    return bytes;
  }();
  return data;
}

const std::string& encoded() {
  static const std::string text = velmora::core::base64::encode(payload());
  return text;
}

void ours_encode(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(velmora::core::base64::encode(payload()));
  state.SetBytesProcessed(state.iterations() * kSize);
}

void openssl_encode(benchmark::State& state) {
  for (auto _ : state) {
    // EVP_EncodeBlock writes a terminating NUL after the text, hence one byte more than the
    // encoded length.
    std::string text(encoded().size() + 1, '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), payload().data(),
                    static_cast<int>(kSize));
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}

void ours_decode(benchmark::State& state) {
  for (auto _ : state) {
    auto bytes = velmora::core::base64::decode(encoded());
    if (!bytes) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}

void openssl_decode(benchmark::State& state) {
  for (auto _ : state) {
    // EVP_DecodeBlock writes whole three-byte groups and counts padding as zero bytes: 10,485,760
    // bytes leave remainder 1, so it writes 10,485,762.
    std::vector<std::uint8_t> bytes(kSize + 3);
    if (EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(encoded().data()),
                        static_cast<int>(encoded().size())) < 0) {
      state.SkipWithError("decode failed");
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}

}  // namespace

BENCHMARK(ours_encode)->Unit(benchmark::kMillisecond);
BENCHMARK(openssl_encode)->Unit(benchmark::kMillisecond);
BENCHMARK(ours_decode)->Unit(benchmark::kMillisecond);
BENCHMARK(openssl_decode)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
