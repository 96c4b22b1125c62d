/*
 * Checks that the sprite list keeps its order, allows duplicates, removes one entry at a time and
 * shares ownership of its sprites. The fixture gives each test an empty list and a fresh platform,
 * whose engine the sprites are created with.
 */
#include "level/sprite_list.h"

#include <gtest/gtest.h>

#include "test_platform.h"

namespace game {
namespace {

class SpriteListTest : public ::testing::Test {
 protected:
  SpritePtr make() { return ro::Sprite::create(platform.engine(), "pixel.png"); }
  // Declared before the list and so destroyed after it: the engine outlives the listed sprites.
  ro::test::TestPlatform platform;
  SpriteList list;
};

TEST_F(SpriteListTest, KeepsOrderAndRemovesOnlyTheFirstOccurrence) {
  const auto a = make(), b = make();
  list.append(a);
  list.append(b);
  list.append(a);
  list.remove(a.get());
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], b);
  EXPECT_EQ(list[1], a);
  EXPECT_TRUE(list.contains(a.get()));
  list.remove(a.get());
  EXPECT_FALSE(list.contains(a.get()));
  list.remove(a.get());  // absent: nothing happens
  EXPECT_EQ(list.size(), 1u);
  list.clear();
  EXPECT_TRUE(list.empty());
}

TEST_F(SpriteListTest, KeepsAListedSpriteAliveAfterItLeavesItsParent) {
  auto parent = ro::Node::create(platform.engine());
  std::weak_ptr<ro::Sprite> watch;
  {
    auto sprite = make();
    watch = sprite;
    parent->addChild(sprite);
    list.append(sprite);
  }
  parent->removeAllChildren();
  EXPECT_FALSE(watch.expired());
  list.remove(watch.lock().get());
  // The pointer locked for the call above was a temporary, so the list's entry was the last owner.
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace game
