#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "app/command_table.h"
#include "photo_db/state.h"
#include "photo_db/support.h"

namespace velmora::photo_db::test {
namespace {

using nlohmann::json;
using testing::Answer;

// Waits for the condition with a generous deadline; false when it never held.
bool eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// 200 imports at once never stop the cheap commands. While the library lock is held elsewhere,
// every import is decoded and then waits for the lock holding no thread, and file commands still
// answer; once the lock is free, a catalogue command and the listing answer and so do all imports.
TEST(LibraryLoad, TwoHundredImportsLeaveTheCheapCommandsFree) {
  constexpr std::size_t kImports = 200;
  CommandLibrary lib;
  const auto source = lib.app.root() / "source.jpg";
  write_file(source, solid_image(".jpg", 64, 48, {90, 120, 30}));
  const auto state = lib.app.state().get<PhotoDbState>();
  auto held = state->library.try_lock();
  ASSERT_TRUE(held);

  std::vector<std::future<Answer>> imports;
  for (std::size_t i = 0; i < kImports; ++i) {
    auto pending =
        testing::make_call("import_photo_from_path", json{{"filePath", source.string()}});
    imports.push_back(std::move(pending.answer));
    shell::deliver_call(lib::invoke_handler, lib.app, std::move(pending.call));
  }
  const auto metadata = lib.call("get_file_metadata", {{"filePath", source.string()}});
  EXPECT_TRUE(metadata.resolved);
  EXPECT_EQ(metadata.value.at("exists"), true);
  EXPECT_TRUE(lib.call("read_file_as_base64", {{"filePath", source.string()}}).resolved);
  ASSERT_TRUE(eventually([&] { return state->library.waiting() == kImports; }))
      << state->library.waiting() << " imports wait for the lock";
  EXPECT_TRUE(lib.call("get_file_metadata", {{"filePath", source.string()}}).resolved);

  held.reset();
  EXPECT_EQ(lib.ok("get_all_frame_sizes").size(), 6u);
  EXPECT_TRUE(lib.call("get_all_photos").resolved);
  for (auto& answer : imports) {
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(120)), std::future_status::ready);
    const auto done = answer.get();
    EXPECT_TRUE(done.resolved) << done.rejection;
  }
  EXPECT_EQ(lib.ok("get_all_photos").at("total_count"), static_cast<int>(kImports));
}

}  // namespace
}  // namespace velmora::photo_db::test
