#include "shell/kept_bytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmora::shell {
namespace {

// Bytes whose owner records when it ends, as a budget's share given back would.
struct Owned {
  std::shared_ptr<std::vector<std::uint8_t>> buffer;
  std::shared_ptr<int> ended = std::make_shared<int>(0);
};

HeldBytes held(std::size_t size, Owned& owned) {
  owned.buffer = std::make_shared<std::vector<std::uint8_t>>(size, std::uint8_t{7});
  struct Owner {
    std::shared_ptr<std::vector<std::uint8_t>> buffer;
    std::shared_ptr<int> ended;
    ~Owner() { ++*ended; }
  };
  auto owner = std::make_shared<Owner>(Owner{owned.buffer, owned.ended});
  *owned.ended = 0;
  return {*owned.buffer, std::move(owner)};
}

// The bytes are taken once, by their name only; their owner ends when the taker lets them go.
TEST(KeptBytes, HandsOutBytesOnceByTheirName) {
  KeptBytes store(4);
  Owned owned;
  const std::string name = store.keep(held(10, owned));
  EXPECT_FALSE(store.take(name + "x"));
  EXPECT_EQ(store.held(), 10u);
  {
    auto taken = store.take(name);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->bytes.data(), owned.buffer->data());
    EXPECT_EQ(taken->bytes.size(), 10u);
    EXPECT_EQ(*owned.ended, 0) << "the owner ended while its bytes are read";
  }
  EXPECT_EQ(*owned.ended, 1);
  EXPECT_FALSE(store.take(name));
  EXPECT_EQ(store.count(), 0u);
  EXPECT_EQ(store.held(), 0u);
}

// Beyond the count the oldest is let go, and when room is wanted the oldest go first until the
// rest fit; each one let go ends its owner.
TEST(KeptBytes, LetsGoOfTheOldestFirst) {
  KeptBytes store(3);
  std::vector<Owned> owned(4);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < owned.size(); ++i)
    names.push_back(store.keep(held(10 * (i + 1), owned[i])));
  EXPECT_EQ(store.count(), 3u);
  EXPECT_EQ(*owned[0].ended, 1);
  EXPECT_FALSE(store.take(names[0]));
  EXPECT_EQ(store.held(), 20u + 30u + 40u);

  store.let_go_beyond(45);
  EXPECT_EQ(*owned[1].ended, 1);
  EXPECT_EQ(*owned[2].ended, 1);
  EXPECT_EQ(*owned[3].ended, 0);
  EXPECT_EQ(store.held(), 40u);
  store.let_go_beyond(40);
  EXPECT_EQ(store.count(), 1u);
  EXPECT_TRUE(store.take(names[3]));
}

}  // namespace
}  // namespace velmora::shell
