// The draw list a frame produces.
#include "core_fixture.h"
#include "ro/draw_list.h"
#include "ro/label.h"

namespace ro::test {
namespace {

TEST_F(CoreTest, QuadsFollowDrawingOrderAndSkipHiddenSubtrees) {
  auto low = sprite("f0.png"), high = sprite("f1.png"), hidden = sprite("f2.png");
  auto hiddenChild = sprite("f3.png");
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
  s->setAnchor({0, 0});
  s->setPosition(100, 50);
  s->setColor({255, 0, 0});
  s->setOpacity(100);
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

struct VeilCase {
  TransitionKind kind;
  int ticks;
  const char* firstImage;  // which scene draws first
  int veilAlpha;           // -1: no veil
  int lastAlpha;           // alpha of the last image quad
};

class TransitionDrawTest : public CoreTest, public ::testing::WithParamInterface<VeilCase> {};

TEST_P(TransitionDrawTest, FadeGoesThroughBlackAndCrossFadeBlends) {
  const auto& c = GetParam();
  scene->addChild(sprite("f0.png"));
  auto next = Scene::create(engine(), "Next");
  next->addChild(sprite("f1.png"));
  stage().replaceScene(next, c.kind, 1.0);
  ticks(c.ticks);
  DrawList list;
  stage().buildDrawList(list);
  ASSERT_FALSE(list.quads.empty());
  EXPECT_EQ(list.quads.front().image->path, c.firstImage);
  const DrawQuad& last = list.quads.back();
  if (c.veilAlpha >= 0) {
    EXPECT_EQ(last.source, DrawQuad::Source::Solid);
    EXPECT_NEAR(last.alpha, c.veilAlpha, 1);
  } else {
    EXPECT_NEAR(last.alpha, c.lastAlpha, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, TransitionDrawTest,
    ::testing::Values(VeilCase{TransitionKind::Fade, 15, "f0.png", 128, 0},
                      VeilCase{TransitionKind::Fade, 45, "f1.png", 128, 0},
                      VeilCase{TransitionKind::CrossFade, 30, "f0.png", -1, 128}));

}  // namespace
}  // namespace ro::test
