// Children, z-order, tags, ownership and removal.
#include "core_fixture.h"
#include "ro/action.h"

namespace ro::test {
namespace {

// Checks the node tree: the order of children, lookup by tag, who keeps a node alive, and what
// adding and removing do to actions and timers. Tags serve as labels, collected here in child
// order so that a whole order can be compared at once. A parent shares ownership of its children,
// so weak pointers and the engine's live count show when a node is really gone. A node runs while
// it hangs under a running parent; taken off, it stands still, and cleanup decides whether its
// actions and timers are lost.
std::vector<int> tagsInOrder(const Node& n) {
  std::vector<int> tags;
  for (const auto& c : n.children()) tags.push_back(c->tag());
  return tags;
}

TEST_F(CoreTest, ChildrenDrawByRisingZThenInsertionOrder) {
  scene->addChild(sprite(), 10, 1);
  scene->addChild(sprite(), 0, 2);
  scene->addChild(sprite(), 10, 3);
  scene->addChild(sprite(), -5, 4);
  scene->addChild(sprite(), 0, 5);
  // Z -5 holds tag 4, z 0 holds 2 and 5, and z 10 holds 1 and 3; equal z keeps the order of
  // adding.
  EXPECT_EQ(tagsInOrder(*scene), (std::vector<int>{4, 2, 5, 1, 3}));
}

TEST_F(CoreTest, ChildByTagFindsFirstMatchOrNothing) {
  auto a = sprite(), b = sprite();
  scene->addChild(a, 5, 7);
  scene->addChild(b, 1, 7);
  EXPECT_EQ(scene->childByTag(7), b);  // first in drawing order
  EXPECT_EQ(scene->childByTag(8), nullptr);
  EXPECT_EQ(Node::kNoTag, sprite()->tag());
}

TEST_F(CoreTest, RemovedSpriteStaysAliveWhileSomeoneHoldsIt) {
  std::weak_ptr<Sprite> watch;
  std::vector<std::shared_ptr<Sprite>> list;
  {
    auto s = sprite();
    watch = s;
    scene->addChild(s);
    list.push_back(s);
  }
  // The inner pointer is gone by now, so this leaves the list as the only owner.
  scene->removeAllChildren();
  EXPECT_FALSE(watch.expired());
  list.clear();
  EXPECT_TRUE(watch.expired());
}

TEST_F(CoreTest, EngineCountsItsLiveNodes) {
  const auto before = engine().liveNodeCount();
  {
    auto s = sprite();
    scene->addChild(s);
    EXPECT_EQ(engine().liveNodeCount(), before + 1);
    // Removal gives up the scene's share, and the end of the block the last one; both are needed
    // before the count falls.
    s->removeFromParent();
  }
  EXPECT_EQ(engine().liveNodeCount(), before);
}

TEST_F(CoreTest, CleanupStopsActionsAndTimersOfTheWholeSubtree) {
  auto parent = Node::create(engine());
  auto child = sprite();
  parent->addChild(child);
  scene->addChild(parent);
  int fired = 0;
  child->runAction(moveTo(1.0, {100, 0}));
  child->scheduleOnce("later", 0.05, [&](float) { ++fired; });
  parent->scheduleUpdate([&](float) { ++fired; });
  ticks(1);
  const int afterOne = fired;
  // The child's timer needs 3 ticks and only 1 has passed, so it is still pending when its parent
  // goes. The test's own pointers keep both nodes alive for the checks below.
  parent->removeFromParent(true);
  ticks(10);
  EXPECT_EQ(fired, afterOne);
  EXPECT_EQ(child->actionCount(), 0u);
  EXPECT_FALSE(child->isScheduled("later"));
  EXPECT_FALSE(child->isRunning());
}

TEST_F(CoreTest, RemovingWithoutCleanupKeepsActionsForLater) {
  auto s = sprite();
  scene->addChild(s);
  s->runAction(moveTo(1.0, {60, 0}));
  ticks(1);
  s->removeFromParent(false);
  const Vec2 parked = s->position();
  ticks(5);
  EXPECT_EQ(s->position().x, parked.x);  // not running: nothing moves
  // Adding the node again is enough to resume the move; the action was kept, not started anew by
  // the test.
  scene->addChild(s);
  ticks(1);
  EXPECT_GT(s->position().x, parked.x);
}

TEST_F(CoreTest, NodeRemovedDuringTheTickRunsNothingMoreThatTick) {
  // The first node's update removes the second, whose action, update and timer were all due.
  auto killer = sprite(), victim = sprite();
  scene->addChild(killer);
  scene->addChild(victim);
  int victimRan = 0;
  victim->scheduleUpdate([&](float) { ++victimRan; });
  victim->scheduleOnce("due", 0.0, [&](float) { ++victimRan; });
  // A delay of 0 lets the callback run in the same tick, so the action counts before the killer's
  // update removes the node.
  victim->runAction(sequence({delay(0.0), callback([&](Node&) { ++victimRan; })}));
  killer->scheduleUpdate([&](float) { victim->removeFromParent(true); });
  ticks(1);
  // Actions run before updates, so the victim's action ran; its update and timer did not.
  EXPECT_EQ(victimRan, 1);
  ticks(3);
  EXPECT_EQ(victimRan, 1);
}

TEST_F(CoreTest, ActionMayRemoveItsOwnNodeAndOthersMayAddChildren) {
  auto s = sprite();
  scene->addChild(s);
  std::weak_ptr<Node> watch = s;
  s->runAction(sequence({delay(1.0 / 60), callback([&](Node& n) {
                           // Adds a sibling while the tick is still working through the scene's
                           // nodes.
                           n.parent()->addChild(Sprite::create(engine(), "box.png"), 0, 99);
                         }),
                         removeSelf(), callback([&](Node&) { ADD_FAILURE() << "ran after removal"; })}));
  // With this pointer given up, removeSelf can take away the node's last owner in the middle of
  // its own sequence, and the step after it must not run.
  s.reset();
  ticks(3);
  EXPECT_TRUE(watch.expired());
  EXPECT_NE(scene->childByTag(99), nullptr);
}

TEST_F(CoreTest, AddingToARunningParentStartsTheChild) {
  auto s = sprite();
  EXPECT_FALSE(s->isRunning());
  scene->addChild(s);
  EXPECT_TRUE(s->isRunning());
  auto parked = Node::create(engine());
  auto grandchild = sprite();
  // A parent off the stage does not start its child; adding that parent to the scene later starts
  // the whole subtree.
  parked->addChild(grandchild);
  EXPECT_FALSE(grandchild->isRunning());
  scene->addChild(parked);
  EXPECT_TRUE(grandchild->isRunning());
}

}  // namespace
}  // namespace ro::test
