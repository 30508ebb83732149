/*
 * Checks that a state registry keys shared values by their C++ type. `Library` goes in through
 * `manage`, which refuses a second value, and `StartRecord` through `register_at_start`, where a
 * second value ends the process. Values from both routes are found by `get`.
 */
#include "shell/state_registry.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmora::shell {
namespace {

struct Library {
  static constexpr std::string_view state_name = "Library";
  explicit Library(int v, bool* destroyed = nullptr) : value(v), destroyed_flag(destroyed) {}
  ~Library() {
    if (destroyed_flag != nullptr) *destroyed_flag = true;
  }
  int value;
  bool* destroyed_flag;
};

struct StartRecord {
  static constexpr std::string_view state_name = "StartRecord";
};

TEST(StateRegistry, KeysValuesByType) {
  StateRegistry registry;
  EXPECT_EQ(registry.get<Library>(), nullptr);
  registry.register_at_start(std::make_shared<StartRecord>());
  EXPECT_EQ(registry.get<Library>(), nullptr);
  EXPECT_TRUE(registry.manage(std::make_shared<Library>(1)));
  ASSERT_NE(registry.get<Library>(), nullptr);
  EXPECT_EQ(registry.get<Library>()->value, 1);
  EXPECT_NE(registry.get<StartRecord>(), nullptr);
}

TEST(StateRegistry, LaterRegistrationIsRefusedAndTheOfferedValueDestroyed) {
  StateRegistry registry;
  ASSERT_TRUE(registry.manage(std::make_shared<Library>(1)));
  bool destroyed = false;
  // The temporary pointer is the only owner the test creates, so the flag can be true on the next
  // line only if the registry kept no reference to the refused value.
  EXPECT_FALSE(registry.manage(std::make_shared<Library>(2, &destroyed)));
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(registry.get<Library>()->value, 1);
}

TEST(StateRegistryDeathTest, TwiceWhileAssembledEndsTheProcess) {
  StateRegistry registry;
  registry.register_at_start(std::make_shared<StartRecord>());
  // The statement runs in a child process, so its exit does not stop the test program.
  EXPECT_DEATH(registry.register_at_start(std::make_shared<StartRecord>()),
               "state StartRecord registered twice");
}

}  // namespace
}  // namespace velmora::shell
