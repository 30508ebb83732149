#include "app/read_budget.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <fstream>
#include <optional>

#include "app/command_table.h"
#include "core/base64.h"
#include "shell/delivery.h"
#include "shell/kept_bytes.h"
#include "support/fake_app.h"

namespace velmora::lib {
namespace {

using nlohmann::json;
using testing::FakeApp;
using Reservation = runtime::AsyncBudget::Reservation;

Reservation reserved(std::uint64_t amount) {
  asio::io_context context;
  std::optional<Reservation> held;
  asio::co_spawn(
      context,
      [](std::uint64_t wanted, std::optional<Reservation>& into) -> runtime::Task<void> {
        into.emplace(co_await read_budget().reserve(wanted));
      }(amount, held),
      asio::detached);
  context.run();
  return std::move(*held);
}

// Bytes kept for the page as a read keeps them, counted in the read budget until fetched. They
// are a mapping never written, so that filling the budget costs no memory.
class Kept {
 public:
  explicit Kept(std::uint64_t size) : size_(size), reservation_(reserved(size)) {
    data_ = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    EXPECT_NE(data_, MAP_FAILED);
  }
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;
  ~Kept() { ::munmap(data_, size_); }

  static std::string keep(std::uint64_t size) {
    auto kept = std::make_shared<const Kept>(size);
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(kept->data_), size);
    return shell::kept_bytes().keep({bytes, std::move(kept)});
  }

 private:
  std::uint64_t size_;
  void* data_ = MAP_FAILED;
  Reservation reservation_;
};

// Bytes kept but not fetched give way, oldest first, to any read the budget could not hold beside
// them, whether a whole-file read or a photo read, so that the read is answered rather than kept
// waiting; those the read fits beside stay kept for the page.
TEST(ReadBudget, UnfetchedKeptBytesGiveWayToEveryReadThatNeedsTheirRoom) {
  FakeApp app;
  const std::string content(3000, 'x');
  const auto path = (app.root() / "notes.txt").string();
  std::ofstream(path, std::ios::binary) << content;
  struct Case {
    std::string command;
    json args;
    nlohmann::ordered_json answer;
    std::uint64_t older, newer;
    bool older_stays;
  };
  constexpr std::uint64_t kHalf = READ_BUDGET_BYTES / 2;
  constexpr std::uint64_t kQuarter = READ_BUDGET_BYTES / 4;
  const json whole = {{"filePath", path}};
  const json photo = {{"filePath", path}, {"minWidth", 8}, {"minHeight", 6}};
  const nlohmann::ordered_json text = core::base64::encode(
      std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
  const std::vector<Case> cases = {
      {"read_file_as_base64", whole, text, kHalf, kHalf - 1000, false},
      {"read_file_as_base64", whole, text, kQuarter, kQuarter, true},
      {"read_photo_for_print", photo, nullptr, kHalf, kHalf - 1000, false},
      {"read_photo_for_print", photo, nullptr, kQuarter, kQuarter, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " beside " + std::to_string(c.older + c.newer) + " bytes kept");
    shell::kept_bytes().let_go_beyond(0);
    ASSERT_EQ(read_budget().in_use(), 0u);
    const auto older = Kept::keep(c.older);
    const auto newer = Kept::keep(c.newer);
    const auto answer = testing::call_and_wait(invoke_handler, app, c.command, c.args);
    ASSERT_TRUE(answer.resolved) << answer.rejection;
    EXPECT_EQ(answer.value, c.answer);
    EXPECT_EQ(shell::kept_bytes().take(older).has_value(), c.older_stays);
    EXPECT_TRUE(shell::kept_bytes().take(newer));
    EXPECT_EQ(read_budget().in_use(), 0u);
  }
}

}  // namespace
}  // namespace velmora::lib
