// Touch and key delivery to listeners.
#include "core_fixture.h"

namespace ro::test {
namespace {

// Checks how touches and keys queued on the stage reach the listeners of nodes in the running
// scene. Queuing calls no handler: delivery happens in the next tick, so events are queued first
// and ticks(1) follows. A began handler returns whether it claims the touch, and that answer
// decides who hears the end of the same touch id.
TEST_F(CoreTest, EndedReachesOnlyListenersThatClaimedTheTouch) {
  std::vector<std::string> got;
  auto front = Node::create(engine()), back = Node::create(engine());
  front->addTouchListener({[&](const Touch&) { return got.push_back("front began"), false; },
                           [&](const Touch&) { got.push_back("front ended"); }});
  back->addTouchListener({[&](const Touch& t) {
                            got.push_back("back began " + std::to_string(int(t.location.x)));
                            return true;
                          },
                          [&](const Touch& t) {
                            got.push_back("back ended " + std::to_string(int(t.location.x)));
                          }});
  // Z-order decides who hears first, not the order of adding: front at 10 comes before back at 0.
  // Since front returns false, the touch goes on to back.
  scene->addChild(back, 0);
  scene->addChild(front, 10);
  stage().queueTouchBegan({1, {5, 5}});
  ticks(1);
  stage().queueTouchEnded({1, {9, 5}});
  ticks(1);
  stage().queueTouchEnded({1, {9, 5}});  // no claim left: nothing
  ticks(1);
  EXPECT_EQ(got, (std::vector<std::string>{"front began", "back began 5", "back ended 9"}));
}

TEST_F(CoreTest, ListenersOfRemovedOrOffStageNodesHearNothing) {
  int heard = 0;
  auto n = Node::create(engine());
  n->addTouchListener({[&](const Touch&) { return ++heard, true; },
                       [&](const Touch&) { ++heard; }});
  n->addKeyListener({[&](Key) { ++heard; }});
  scene->addChild(n);
  stage().queueTouchBegan({1, {5, 5}});
  ticks(1);
  n->removeFromParent();
  // Both events are queued after the node has left the scene. It had claimed the touch, yet heard
  // stays at the 1 from the began handler.
  stage().queueTouchEnded({1, {5, 5}});
  stage().queueKeyReleased(Key::Escape);
  ticks(1);
  EXPECT_EQ(heard, 1);
}

TEST_F(CoreTest, AHandlerThatReplacesTheSceneStopsDeliveryToTheOldOne) {
  int second = 0;
  auto a = Node::create(engine()), b = Node::create(engine());
  a->addKeyListener({[&](Key) { stage().replaceScene(Scene::create(engine(), "Next")); }});
  b->addKeyListener({[&](Key) { ++second; }});
  scene->addChild(b, 0);
  // The higher z puts a ahead of b, so the scene is replaced while b is still waiting for the same
  // key.
  scene->addChild(a, 1);
  stage().queueKeyReleased(Key::Backspace);
  ticks(1);
  EXPECT_EQ(second, 0);
}

TEST(KeyTest, EscapeBackAndBackspaceAreAllBack) {
  EXPECT_TRUE(isBackKey(kBackKey));
  EXPECT_TRUE(isBackKey(Key::Escape));
  EXPECT_TRUE(isBackKey(Key::Backspace));
  EXPECT_FALSE(isBackKey(Key::Enter));
  EXPECT_FALSE(isBackKey(Key::Other));
}

}  // namespace
}  // namespace ro::test
