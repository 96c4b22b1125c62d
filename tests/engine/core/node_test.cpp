// Transforms and bounding boxes of single nodes.
#include <cmath>

#include "core_fixture.h"

namespace ro::test {
namespace {

// Pins down how position, anchor, scale and rotation become a bounding box in the parent's space
// and a point in world space. A table of cases drives one parameterised test, and the single tests
// cover parents, flips and changes made after a box has been read. The anchor is a fraction of the
// content size: that point lands on the position and stays there under scale and rotation.
// Positive rotation is clockwise with y pointing up.
struct BoxCase {
  const char* name;
  Vec2 position;
  Vec2 anchor;
  float scaleX, scaleY, rotation;
  Rect expected;  // for a 40 × 20 image
};

class BoundingBoxTest : public CoreTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoundingBoxTest, BoxInParentSpace) {
  const BoxCase& c = GetParam();
  auto s = sprite("box.png");
  s->setPosition(c.position);
  s->setAnchor(c.anchor);
  s->setScaleX(c.scaleX);
  s->setScaleY(c.scaleY);
  s->setRotation(c.rotation);
  const Rect r = s->boundingBox();
  // A quarter turn in float arithmetic need not give exact zeros, hence the tolerance.
  EXPECT_NEAR(r.minX, c.expected.minX, 1e-3);
  EXPECT_NEAR(r.minY, c.expected.minY, 1e-3);
  EXPECT_NEAR(r.maxX, c.expected.maxX, 1e-3);
  EXPECT_NEAR(r.maxY, c.expected.maxY, 1e-3);
}

// In scale_about_anchor, 40 × 20 becomes 80 × 10, half of it on each side of (100, 100): 60 to 140
// and 95 to 105. In quarter_turn_clockwise the corner (40, 20) goes to (20, -40), so the box lies
// below the x axis.
INSTANTIATE_TEST_SUITE_P(
    Transforms, BoundingBoxTest,
    ::testing::Values(
        BoxCase{"centre_anchor", {100, 100}, {0.5f, 0.5f}, 1, 1, 0, {80, 90, 120, 110}},
        BoxCase{"bottom_left_anchor", {0, 0}, {0, 0}, 1, 1, 0, {0, 0, 40, 20}},
        BoxCase{"bottom_centre_anchor", {800, -210}, {0.5f, 0}, 1, 1, 0, {780, -210, 820, -190}},
        BoxCase{"scale_about_anchor", {100, 100}, {0.5f, 0.5f}, 2, 0.5f, 0, {60, 95, 140, 105}},
        BoxCase{"scale_y_away_from_bottom_anchor", {0, 0}, {0.5f, 0}, 1, 1.5f, 0, {-20, 0, 20, 30}},
        BoxCase{"quarter_turn_clockwise", {0, 0}, {0, 0}, 1, 1, 90, {0, -40, 20, 0}},
        BoxCase{"half_turn", {0, 0}, {0, 0}, 1, 1, 180, {-40, -20, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoreTest, NegativeFortyFiveTurnsUpToUpLeft) {
  // A 400-point body anchored at its bottom centre, turned by −45, ends 282.8 left and above.
  auto body = sprite("body.png");
  body->setAnchor({0.5f, 0});
  body->setPosition(1000, 0);
  body->setRotation(-45);
  // x = 26 lies on the anchor's vertical line, so only the height is turned: 400 × sin 45° =
  // 282.84 on each axis.
  const Vec2 top = body->toWorld({26, 400});
  EXPECT_NEAR(top.x, 1000 - 282.84f, 0.01);
  EXPECT_NEAR(top.y, 282.84f, 0.01);
  // And +45 leans the other way, as hanging leaning pipes do.
  body->setRotation(45);
  const Vec2 top2 = body->toWorld({26, 400});
  EXPECT_NEAR(top2.x, 1000 + 282.84f, 0.01);
  EXPECT_NEAR(top2.y, 282.84f, 0.01);
}

TEST_F(CoreTest, FlipChangesNoTransform) {
  auto s = sprite();
  s->setPosition(10, 20);
  s->setRotation(30);
  const Rect before = s->boundingBox();
  const Vec2 corner = s->toWorld({0, 0});
  s->setFlipY(true);
  const Rect after = s->boundingBox();
  EXPECT_EQ(before.minX, after.minX);
  EXPECT_EQ(before.maxY, after.maxY);
  // A mirror about the image's middle would leave the box as it was but swap top and bottom
  // corners, so a corner is compared too.
  EXPECT_EQ(corner.x, s->toWorld({0, 0}).x);
  EXPECT_EQ(corner.y, s->toWorld({0, 0}).y);
}

TEST_F(CoreTest, WorldTransformComposesParents) {
  auto parent = Node::create(engine());
  parent->setAnchor({0, 0});
  parent->setPosition(100, 50);
  parent->setScale(2);
  auto child = sprite();
  child->setAnchor({0, 0});
  child->setPosition(10, 10);
  parent->addChild(child);
  scene->addChild(parent);
  // The child's transform applies first, taking (1, 1) to (11, 11); the parent then doubles that
  // and adds its position, giving (122, 72).
  const Vec2 p = child->toWorld({1, 1});
  EXPECT_FLOAT_EQ(p.x, 100 + 2 * (10 + 1));
  EXPECT_FLOAT_EQ(p.y, 50 + 2 * (10 + 1));
  // The box stays in the parent's space.
  EXPECT_FLOAT_EQ(child->boundingBox().minX, 10);
}

TEST_F(CoreTest, CachedTransformFollowsEveryChange) {
  auto s = sprite();
  s->setAnchor({0, 0});
  // Each read between changes gives the cache a chance to go stale, so a setter that failed to
  // refresh it would show the previous figure. The last one: the right edge is held at 5 and the
  // width is 10 × 2, so minX is 5 - 20 = -15.
  EXPECT_FLOAT_EQ(s->boundingBox().maxX, 40);
  s->setPosition(5, 0);
  EXPECT_FLOAT_EQ(s->boundingBox().maxX, 45);
  s->setScale(2);
  EXPECT_FLOAT_EQ(s->boundingBox().maxX, 85);
  s->setAnchor({1, 0});
  EXPECT_FLOAT_EQ(s->boundingBox().maxX, 5);
  s->setContentSize({10, 10});
  EXPECT_FLOAT_EQ(s->boundingBox().minX, -15);
}

TEST(RectTest, TouchingBoxesOverlapAndContainsIncludesEdges) {
  const Rect a{0, 0, 10, 10};
  EXPECT_TRUE(a.intersects({10, 0, 20, 10}));
  EXPECT_TRUE(a.intersects({10, 10, 11, 11}));
  EXPECT_FALSE(a.intersects({10.01f, 0, 20, 10}));
  EXPECT_TRUE(a.contains({10, 10}));
  EXPECT_TRUE(a.contains({0, 5}));
  EXPECT_FALSE(a.contains({-0.01f, 5}));
  EXPECT_FALSE(a.contains({5, 10.5f}));
}

}  // namespace
}  // namespace ro::test
