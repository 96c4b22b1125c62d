// The `dump` JSON of a small hand-made scene: fields, nesting, boxes and transitions.
#include "ro/headless/scene_dump.h"

#include "headless_fixture.h"
#include "ro/label.h"
#include "ro/sprite.h"

namespace ro::headless::test {
namespace {

// Runs a GameScene holding one Layer, so nodes[0] of a stage dump is that layer until a test
// replaces the scene, and its "children" are what the test added to `layer`.
class SceneDumpTest : public HeadlessTest {
 protected:
  SceneDumpTest() {
    addImage("image/apple.png", 20, 21);
    scene = Scene::create(engine(), "GameScene");
    layer = Layer::create(engine());
    scene->addChild(layer);
    stage().runWithScene(scene);
  }
  ScenePtr scene;
  std::shared_ptr<Layer> layer;
};

// The box is min x, min y, max x, max y after scaling: 20 × 21 at scale 2 is 40 × 42, and centred
// on (100, 200) that spans 80 to 120 and 179 to 221.
TEST_F(SceneDumpTest, SpriteHasEveryField) {
  auto apple = Sprite::create(engine(), "image/apple.png");
  apple->setPosition(100, 200);
  apple->setScale(2);
  apple->setOpacity(77);
  apple->setColor({255, 0, 10});
  apple->setFlipY(true);
  apple->setVisible(false);
  layer->addChild(apple, 3, 7);

  const Json node = dumpStage(stage())["nodes"][0]["children"][0];
  EXPECT_EQ(node, Json::parse(R"({"type":"Sprite","image":"image/apple.png","tag":7,"z":3,
      "x":100.0,"y":200.0,"anchor":[0.5,0.5],"size":[20.0,21.0],"scale":[2.0,2.0],"rotation":0.0,
      "visible":false,"opacity":77,"color":[255,0,10],"flipY":true,"box":[80.0,179.0,120.0,221.0],
      "children":[]})"));
  // The order of the keys is part of the format.
  std::vector<std::string> keys;
  for (const auto& item : node.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"type", "image", "tag", "z", "x", "y", "anchor", "size",
                                            "scale", "rotation", "visible", "opacity", "color",
                                            "flipY", "box", "children"}));
}

TEST_F(SceneDumpTest, TopLevelShapeAndNullTag) {
  // Compared as text, so key order and spacing count too. The layer was added without a tag, which
  // shows as null, not as a number.
  const std::string line = toLine(dumpStage(stage()));
  EXPECT_TRUE(line.starts_with(
      R"({"scene":"GameScene","transition":null,"nodes":[{"type":"Layer","tag":null,"z":0,)"))
      << line;
}

// `front` is added first but has z 2, and `back` has z -1, so the label must come out as
// children[0]: z decides, not the order of adding.
TEST_F(SceneDumpTest, ChildrenNestInDrawingOrderWithBoxesInTheParentSpace) {
  auto holder = Node::create(engine());
  holder->setPosition(400, 240);
  holder->setScale(3);  // must not show in the children's boxes
  layer->addChild(holder);
  auto front = Sprite::create(engine(), "image/apple.png");
  front->setAnchor({0, 0});
  front->setPosition(10, 20);
  auto back = Label::create(engine(), "SCORE", "Fonts/Ponderosa.ttf", 24);
  back->setRotation(-45);
  holder->addChild(front, 2);
  holder->addChild(back, -1);

  const Json children = dumpStage(stage())["nodes"][0]["children"][0]["children"];
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0]["type"], "Label");
  EXPECT_EQ(children[0]["text"], "SCORE");
  EXPECT_FALSE(children[0].contains("image"));
  EXPECT_EQ(children[0]["rotation"], -45.0);
  EXPECT_EQ(children[0]["z"], -1);
  EXPECT_EQ(children[1]["type"], "Sprite");
  EXPECT_FALSE(children[1].contains("text"));
  // Anchor (0, 0) puts the lower-left corner at (10, 20), and 20 × 21 more gives (30, 41). With
  // the holder's scale the width would be 60.
  EXPECT_EQ(children[1]["box"], Json::parse("[10.0, 20.0, 30.0, 41.0]"));
}

// 240.2f widened to a double is about 240.199997, so printing the double's own digits would fail
// here. The text is searched because parsed numbers would hide how they were written.
TEST_F(SceneDumpTest, FloatsPrintAsTheShortestDecimalOfTheFloat) {
  auto n = Node::create(engine());
  n->setPosition(240.2f, 0.1f);
  n->setContentSize({1e-7f, 16777216});
  layer->addChild(n);
  const std::string line = toLine(dumpNode(*n));
  EXPECT_NE(line.find(R"("x":240.2,"y":0.1,)"), std::string::npos) << line;
  EXPECT_NE(line.find(R"("size":[1e-07,16777216.0])"), std::string::npos) << line;
}

TEST_F(SceneDumpTest, DuringATransitionTheIncomingSceneAndTheTransitionShow) {
  auto next = Scene::create(engine(), "GameScene2");
  next->addChild(Layer::create(engine()), 0, 9);
  stage().replaceScene(next, TransitionKind::Fade, 3.0);
  stage().tick();

  const Json j = dumpStage(stage());
  EXPECT_EQ(j["scene"], "GameScene2");
  EXPECT_EQ(j["transition"], Json::parse(R"({"kind":"fade","seconds":3.0,"from":"GameScene"})"));
  EXPECT_EQ(j["nodes"][0]["tag"], 9);
  EXPECT_NE(toLine(j).find(R"("transition":{"kind":"fade","seconds":3.0,"from":"GameScene"})"),
            std::string::npos);

  // 3 seconds are 180 ticks at 60 a second. With the tick above, 181 have run, so the fade must be
  // over.
  for (int i = 0; i < 180; ++i) stage().tick();
  EXPECT_TRUE(dumpStage(stage())["transition"].is_null());
}

// Built on HeadlessTest, since the SceneDumpTest constructor already runs a scene.
TEST_F(HeadlessTest, NoSceneYetDumpsAnEmptyStage) {
  EXPECT_EQ(toLine(dumpStage(stage())), R"({"scene":null,"transition":null,"nodes":[]})");
}

// 0xE9 opens a three-byte UTF-8 sequence, but the text ends there, which a strict JSON writer
// refuses.
TEST_F(SceneDumpTest, BadUtf8InALabelIsReplacedNotThrown) {
  layer->addChild(Label::create(engine(), "caf\xe9", "Fonts/Ponderosa.ttf", 12));
  EXPECT_NO_THROW(toLine(dumpStage(stage())));
}

}  // namespace
}  // namespace ro::headless::test
