#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora::shell {

// Bytes and what keeps them: their buffer, and whatever share of a budget they are counted in.
// `bytes` stays valid while `owner` lives.
struct HeldBytes {
  std::span<const std::uint8_t> bytes;
  std::shared_ptr<const void> owner;
};

// Bytes a command answered by name, for the page to fetch once through the application's scheme
// rather than as text in a reply. Beyond `max_count` the oldest is let go. Any thread.
class KeptBytes {
 public:
  explicit KeptBytes(std::size_t max_count) : max_count_(max_count) {}

  // Returns the name the bytes are fetched by.
  std::string keep(HeldBytes bytes);

  // The bytes kept under `name`, once.
  std::optional<HeldBytes> take(std::string_view name);

  // Lets go of the oldest until those still kept hold no more than `most` bytes together.
  void let_go_beyond(std::uint64_t most);

  std::size_t count() const;
  std::uint64_t held() const;

 private:
  struct Kept {
    std::string name;
    HeldBytes bytes;
  };

  // Moves the oldest to `gone`, to end once the lock is let go.
  void let_go_oldest(std::deque<Kept>& gone);

  const std::size_t max_count_;
  mutable std::mutex mutex_;
  std::deque<Kept> kept_;
  std::uint64_t held_ = 0;
};

// Where the print's photo is fetched as pixels; the rest of the path is its name.
inline constexpr std::string_view kKeptBytesPath = "/kept-bytes/";

// How many the application keeps at once: a print asks for one and fetches it at once.
inline constexpr std::size_t kMaxKeptBytes = 4;

// The application's one store, served by its scheme.
KeptBytes& kept_bytes();

}  // namespace velmora::shell
