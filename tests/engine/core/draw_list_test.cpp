// The draw list a frame produces.
#include "ro/draw_list.h"

#include "core_fixture.h"
#include "ro/label.h"

namespace ro::test {
namespace {

// The nodes are added in the order 5, 1, 3, so a list that followed insertion instead of the z
// order would put f1 first.
TEST_F(CoreTest, QuadsFollowDrawingOrderAndSkipHiddenSubtrees) {
  auto low = sprite("f0.png"), high = sprite("f1.png"), hidden = sprite("f2.png");
  auto hiddenChild = sprite("f3.png");
  // Just the parent is hidden. Its child keeps its own visible flag, so the count of two quads
  // shows that hiding a node takes its subtree along.
  hidden->setVisible(false);
  hidden->addChild(hiddenChild);
  scene->addChild(high, 5);
  scene->addChild(low, 1);
  scene->addChild(hidden, 3);
  DrawList list;
  stage().buildDrawList(list);
  ASSERT_EQ(list.quads.size(), 2u);
  EXPECT_EQ(list.quads[0].image->path, "f0.png");
  EXPECT_EQ(list.quads[1].image->path, "f1.png");
}

TEST_F(CoreTest, QuadCarriesCornersTintAlphaAndFlip) {
  auto s = sprite("box.png");
  // With the anchor in the corner, corner 0 lands on the position itself, and the 40 × 20 image
  // puts corner 2 at (140, 70).
  s->setAnchor({0, 0});
  s->setPosition(100, 50);
  s->setColor({255, 0, 0});
  s->setOpacity(100);
  // The flip travels as a flag beside the corners; the corner values expected below are those of
  // an unflipped sprite.
  s->setFlipY(true);
  scene->addChild(s);
  DrawList list;
  stage().buildDrawList(list);
  ASSERT_EQ(list.quads.size(), 1u);
  const DrawQuad& q = list.quads[0];
  EXPECT_FLOAT_EQ(q.corners[0].x, 100);
  EXPECT_FLOAT_EQ(q.corners[0].y, 50);
  EXPECT_FLOAT_EQ(q.corners[2].x, 140);
  EXPECT_FLOAT_EQ(q.corners[2].y, 70);
  EXPECT_EQ(q.color, (Color3{255, 0, 0}));
  EXPECT_EQ(q.alpha, 100);
  EXPECT_TRUE(q.flipY);
}

TEST_F(CoreTest, LabelsAreSizedToTheirTextAndDrawAsText) {
  auto label = Label::create(engine(), "ATTEMPT 1", "Fonts/Ponderosa.ttf", 25);
  label->setOutlineWidth(3);
  // Taken before the text changes, so it serves twice: as the exact width of the first text and as
  // the lower bound for the longer one.
  const Size measured = platform.text.measure(label->style());
  EXPECT_FLOAT_EQ(label->contentSize().w, measured.w);
  label->setText("ATTEMPT 10");
  EXPECT_GT(label->contentSize().w, measured.w);
  scene->addChild(label);
  auto empty = Label::create(engine(), "", "Fonts/Ponderosa.ttf", 15);
  scene->addChild(empty);
  DrawList list;
  stage().buildDrawList(list);
  ASSERT_EQ(list.quads.size(), 1u) << "empty text draws nothing";
  EXPECT_EQ(list.quads[0].source, DrawQuad::Source::Text);
  EXPECT_EQ(list.quads[0].text->text, "ATTEMPT 10");
  EXPECT_EQ(list.quads[0].text->outlineWidth, 3);
}

struct TransitionDrawCase {
  TransitionKind kind;
  // Ticks into a transition of 60, so 15 is a quarter of the way.
  int ticks;
  bool incomingHasASprite;
  std::vector<std::string> images;  // the image quads, in drawing order
  int veilAlpha;                    // -1: no veil
  // For each picture, the index of its first quad in the frame's list and the weight it is laid on
  // with.
  std::vector<DrawPicture> pictures;
};

class TransitionDrawTest : public CoreTest,
                           public ::testing::WithParamInterface<TransitionDrawCase> {};

// A fade draws one scene and a black veil over it; a cross-fade draws the outgoing scene as the
// frame and the incoming one as a picture of its own laid over it at the transition's progress,
// even when the incoming scene has nothing on it.
TEST_P(TransitionDrawTest, FadeGoesThroughBlackAndCrossFadeLaysOneSceneOverTheOther) {
  const auto& c = GetParam();
  scene->addChild(sprite("f0.png"));
  auto next = Scene::create(engine(), "Next");
  if (c.incomingHasASprite) next->addChild(sprite("f1.png"));
  stage().replaceScene(next, c.kind, 1.0);
  ticks(c.ticks);
  DrawList list;
  stage().buildDrawList(list);
  std::vector<std::string> images;
  for (const DrawQuad& q : list.quads) {
    if (q.source == DrawQuad::Source::Image) {
      images.push_back(q.image->path);
      EXPECT_EQ(q.alpha, 255) << "the transition's weight is the picture's, not the quads'";
    }
  }
  EXPECT_EQ(images, c.images);
  // The veil has to be the last quad, or part of the scene would show undimmed above it. The
  // tolerance of 1 allows for rounding, as half of 255 is 127.5.
  if (c.veilAlpha >= 0) {
    ASSERT_EQ(list.quads.back().source, DrawQuad::Source::Solid);
    EXPECT_NEAR(list.quads.back().alpha, c.veilAlpha, 1);
  }
  ASSERT_EQ(list.pictures.size(), c.pictures.size());
  for (std::size_t i = 0; i < c.pictures.size(); ++i) {
    EXPECT_EQ(list.pictures[i].firstQuad, c.pictures[i].firstQuad);
    EXPECT_NEAR(list.pictures[i].opacity, c.pictures[i].opacity, 1e-6);
  }
  // Runs out the rest of the 60 ticks and fills the same list again, so this also checks that
  // pictures left from the earlier frame are cleared.
  ticks(60 - c.ticks);
  stage().buildDrawList(list);
  EXPECT_TRUE(list.pictures.empty()) << "after the transition the scene draws onto the frame";
}

// A fade spends its first half going to black and its second coming back, so ticks 15 and 45 are
// both half dark (128), first over the old scene, then over the new one. A cross-fade's opacity is
// plain progress: 15 / 60 = 0.25 and 30 / 60 = 0.5. Its picture starts at quad 1, after the
// outgoing sprite; in the last case that equals the number of quads, so the picture is there but
// empty.
INSTANTIATE_TEST_SUITE_P(
    Moments, TransitionDrawTest,
    ::testing::Values(
        TransitionDrawCase{TransitionKind::Fade, 15, true, {"f0.png"}, 128, {}},
        TransitionDrawCase{TransitionKind::Fade, 45, true, {"f1.png"}, 128, {}},
        TransitionDrawCase{
            TransitionKind::CrossFade, 15, true, {"f0.png", "f1.png"}, -1, {{1, 0.25f}}},
        TransitionDrawCase{TransitionKind::CrossFade, 30, false, {"f0.png"}, -1, {{1, 0.5f}}}));

}  // namespace
}  // namespace ro::test
