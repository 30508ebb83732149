#include "app/photo_for_print.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "app/read_budget.h"
#include "core/file_read.h"
#include "image_codec/image_format.h"
#include "image_codec/print_reduction.h"
#include "shell/kept_bytes.h"

namespace velmora::lib {
namespace {

// The size comes from the page: each side is at least one pixel and together no more than a page
// may hold.
std::optional<std::string> refused_size(std::int64_t width, std::int64_t height) {
  if (width < 1 || height < 1) return "the needed size must be at least 1x1 pixels";
  const auto w = static_cast<std::uint64_t>(width);
  const auto h = static_cast<std::uint64_t>(height);
  const auto budget = image_codec::PRINT_PIXEL_BUDGET;
  if (w <= budget && h <= budget && w * h <= budget) return std::nullopt;
  return "the needed size of " + std::to_string(w) + "x" + std::to_string(h) +
         " pixels is more than a page holds (" + std::to_string(budget) + " pixels)";
}

// The answered photo keeps its own shape, so its longer side may be needed whole on both axes;
// a photo whose pixels would take more is answered as its file.
std::uint64_t most_pixel_bytes(std::int64_t width, std::int64_t height) {
  const auto side = static_cast<std::uint64_t>(std::max(width, height));
  return std::min(image_codec::PRINT_PIXEL_CHANNELS * side * side,
                  image_codec::PRINT_DECODE_LIMIT_BYTES);
}

// The file as it stands, for the page to decode as the file it is.
struct StoredFile {
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  std::string_view type;
};

// The photo's pixels decoded here, its file for the page, or nothing the page can be told of it.
using PhotoRead = std::variant<std::monostate, image_codec::PrintPixels, StoredFile>;

core::Result<PhotoRead> read_for_print(const std::string& path, image_codec::NeededSize needed,
                                       std::uint64_t most_bytes) {
  auto bytes = core::read_regular_file(path);
  if (!bytes) return core::Err{std::move(bytes).error()};
  auto pixels = image_codec::decode_for_print(*bytes, needed, most_bytes);
  if (!pixels) return core::Err{std::move(pixels).error()};
  if (*pixels) return PhotoRead{std::move(**pixels)};
  const auto format = image_codec::detect_format(*bytes);
  if (!format) return PhotoRead{};
  return PhotoRead{StoredFile{std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes)),
                              image_codec::media_type(*format)}};
}

// Kept bytes hold their part of the read budget until the page has fetched them.
std::string kept(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> buffer,
                 runtime::AsyncBudget::Reservation reservation) {
  reservation.keep_only(bytes.size());
  struct Owner {
    std::shared_ptr<const void> buffer;
    runtime::AsyncBudget::Reservation reservation;
  };
  auto owner = std::make_shared<Owner>(Owner{std::move(buffer), std::move(reservation)});
  return shell::kept_bytes().keep({bytes, std::move(owner)});
}

nlohmann::ordered_json reply_of(PhotoRead read, runtime::AsyncBudget::Reservation reservation) {
  nlohmann::ordered_json reply(nullptr);
  if (auto* photo = std::get_if<image_codec::PrintPixels>(&read)) {
    const std::span<const std::uint8_t> bytes(photo->bytes.get(), photo->size);
    reply["width"] = photo->width;
    reply["height"] = photo->height;
    reply["channels"] = image_codec::PRINT_PIXEL_CHANNELS;
    reply["pixels"] = kept(bytes, std::move(photo->bytes), std::move(reservation));
  } else if (auto* file = std::get_if<StoredFile>(&read)) {
    reply["file"] = kept(*file->bytes, file->bytes, std::move(reservation));
    reply["type"] = file->type;
  }
  return reply;
}

}  // namespace

// The file, the answer's pixels and as many again for the decoder's turn and colour conversion
// are held together within the budget the whole-file reads share; a photo's pixels at its full
// size are held only when they are the answer, as the decoder hands them on a few rows at a time.
// Once read, the answer's bytes alone stay counted, until the page has fetched them.
runtime::Task<Reply> read_photo_for_print(std::string path, std::int64_t width,
                                          std::int64_t height) {
  const auto failed = [&path](const std::string& cause) {
    return core::Err{"Failed to read photo " + path + ": " + cause};
  };
  if (auto refusal = refused_size(width, height)) co_return failed(*refusal);
  auto measure = [path] { return size_before_read(path); };
  const auto size = co_await runtime::run_blocking(std::move(measure));
  const auto most_bytes = most_pixel_bytes(width, height);
  auto reservation = co_await read_budget().reserve(size + 2 * most_bytes);
  const image_codec::NeededSize needed{static_cast<std::uint32_t>(width),
                                       static_cast<std::uint32_t>(height)};
  auto work = [path, needed, most_bytes] { return read_for_print(path, needed, most_bytes); };
  auto read = co_await runtime::run_blocking(std::move(work));
  if (!read) co_return failed(read.error());
  co_return reply_of(std::move(*read), std::move(reservation));
}

}  // namespace velmora::lib
