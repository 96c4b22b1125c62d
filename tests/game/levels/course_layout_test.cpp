// Every level's course as it stands the frame after the prompt tap, checked against the
// courses and pipe geometry as the level designer wrote them down (kept here on their own, so
// a slip in either copy shows).
#include <gtest/gtest.h>

#include <vector>

#include "level_run.h"

namespace game::test {
namespace {

// The kind decides the flip and rotation of all three pieces, and how far the head and item stand
// from the body.
enum Kind { U, H, L, LH };  // upright, hanging, leaning, leaning hanging
enum What { A, G };         // apple, gold apple

// One pipe with its item. Only the body's position is written down; the head and item are worked
// out from it.
struct Row {
  Kind kind;
  float x, y;
  // Stretches the body lengthwise only. The head and item keep scale 1, and their offsets ignore
  // it.
  float scale;
  What item;
};

struct Course {
  int level;
  std::vector<Row> rows;
};

// The order of the rows is checked too: it must match the order of the pipe lists and the drawing
// order, and the gold apple has to be in the last row.
const Course kCourses[] = {
    {1, {{U, 800, -210, 1, G}}},
    {2, {{U, 860, -150, 1, A}, {U, 1080, -250, 1, G}}},
    {3,
     {{U, 860, -250, 1, A},
      {U, 940, -250, 1, A},
      {U, 1020, -250, 1, A},
      {U, 1170, 0, 1, A},
      {U, 1250, 0, 1, A},
      {U, 1330, 0, 1, G}}},
    {4, {{H, 860, 340, 1, A}, {H, 1067, 235, 1, A}, {U, 1274, -120, 1, G}}},
    {5, {{H, 860, 235, 1, A}, {L, 1300, -200, 1, A}, {U, 1200, -100, 1, G}}},
    {6,
     {{U, 860, -320, 1, A},
      {U, 970, -270, 1, A},
      {U, 1080, -200, 1, A},
      {L, 1453, -45, 1, A},
      {H, 1280, 400, 1, G}}},
    {7,
     {{L, 1200, -200, 1, A},
      {LH, 1027, 248, 1, A},
      {LH, 1206, 249, 1, A},
      {H, 1248, 233, 1, A},
      {H, 1340, 200, 1, G}}},
    {8,
     {{H, 860, 80, 1, A},
      {L, 1290, -150, 1, A},
      {H, 1080, 250, 1, A},
      {LH, 1172, 213, 1.5f, A},
      {L, 1505, -205, 1, A},
      {U, 1370, -290, 1, G}}},
    {9,
     {{U, 860, -320, 1, A},
      {U, 970, -230, 1, A},
      {U, 1080, -320, 1, A},
      {L, 1520, -165, 1, A},
      {L, 1575, -110, 1, A},
      {LH, 1400, 300, 1, A},
      {LH, 1455, 245, 1.4f, G}}},
    {10,
     {{U, 860, -350, 1, A},
      {U, 940, -350, 1, A},
      {H, 898, 180, 1, A},
      {U, 1070, -300, 1, A},
      {U, 1180, -350, 1, A},
      {U, 1280, -400, 1, A},
      {U, 1360, -400, 1, A},
      {H, 1318, 130, 1, A},
      {LH, 1488, 116, 1.4f, G}}},
};

struct Pose {
  float x, y;
  bool flip;
  float rotation;
};

// The body stands where the row says. The hanging kinds are the same picture flipped, and the
// leaning kinds are turned by 45 degrees, to opposite sides.
Pose bodyPose(const Row& r) {
  switch (r.kind) {
    case U:
      return {r.x, r.y, false, 0};
    case H:
      return {r.x, r.y, true, 0};
    case L:
      return {r.x, r.y, false, -45};
    case LH:
      return {r.x, r.y, true, 45};
  }
  return {};
}

// The head sits at the far end of the body. An upright pipe puts it 400 higher; leaning at 45
// degrees, the same length becomes 282 to the left and 282 up, as 400 × 0.707 ≈ 282.8. The hanging
// kinds have it just below the body's position.
Pose headPose(const Row& r) {
  switch (r.kind) {
    case U:
      return {r.x, r.y + 400, false, 0};
    case H:
      return {r.x, r.y - 36, true, 0};
    case L:
      return {r.x - 282, r.y + 282, false, -45};
    case LH:
      return {r.x - 25, r.y - 25, true, 45};
  }
  return {};
}

// Measured from the head, not the body. Level 1's pipe at (800, -210) has its head at (800, 190)
// and its apple at (800, 225); level 5's leaning pipe at (1300, -200) has them at (1018, 82) and
// (993, 107).
Pose itemPose(const Row& r) {
  const Pose h = headPose(r);
  switch (r.kind) {
    case U:
      return {h.x, h.y + 35, false, 0};
    case H:
      return {h.x, h.y - 20, true, 0};
    case L:
      return {h.x - 25, h.y + 25, false, -45};
    case LH:
      return {h.x - 14, h.y - 14, true, 45};
  }
  return {};
}

// Holds what all the pieces share: width scale 1, order 1 and an anchor at the middle of the
// bottom edge, which is the point that the positions above refer to. Only the height scale varies,
// and only for bodies.
void expectPose(const ro::Sprite& s, const Pose& p, float scaleY, const std::string& what) {
  EXPECT_FLOAT_EQ(s.position().x, p.x) << what;
  EXPECT_FLOAT_EQ(s.position().y, p.y) << what;
  EXPECT_EQ(s.flipY(), p.flip) << what;
  EXPECT_FLOAT_EQ(s.rotation(), p.rotation) << what;
  EXPECT_FLOAT_EQ(s.scaleX(), 1) << what;
  EXPECT_FLOAT_EQ(s.scaleY(), scaleY) << what;
  EXPECT_FLOAT_EQ(s.anchor().x, 0.5f) << what;
  EXPECT_FLOAT_EQ(s.anchor().y, 0) << what;
  EXPECT_EQ(s.zOrder(), 1) << what;
}

class CourseLayout : public ::testing::TestWithParam<Course> {};

TEST_P(CourseLayout, StandsAsDesignedTheFrameAfterThePromptTap) {
  const Course& course = GetParam();
  LevelRun run(course.level);
  run.startCourse();
  const auto& bodies = Inspect::pipeBodies(run.layer());
  const auto& heads = Inspect::pipeHeads(run.layer());
  const auto& apples = Inspect::apples(run.layer());
  const auto& gold = Inspect::goldApples(run.layer());
  ASSERT_EQ(bodies.size(), course.rows.size());
  ASSERT_EQ(heads.size(), course.rows.size());
  // Ordinary and gold apples are kept in separate lists, so only their sum matches the number of
  // rows. These checks end the test early, which makes the indexing below valid.
  ASSERT_EQ(apples.size() + gold.size(), course.rows.size());
  ASSERT_EQ(gold.size(), 1u);

  // The look may have been drawn by chance, so the first pipe sets the images that the others must
  // share.
  const std::string bodyImage = bodies[0]->image()->path;
  const std::string headImage = heads[0]->image()->path;
  EXPECT_TRUE(bodyImage == "image/pipe/default/body.png" ||
              bodyImage == "image/pipe/purple/body.png");
  // Compares the folders, such as image/pipe/default, so a purple head on a default body fails.
  EXPECT_EQ(headImage.substr(0, headImage.rfind('/')), bodyImage.substr(0, bodyImage.rfind('/')));

  std::vector<const ro::Node*> expectedOrder;
  // Counts separately from the row, because the gold apple is not in the apple list. In level 3,
  // rows 1 to 5 take apples 0 to 4 and row 6 takes the gold one.
  std::size_t nextApple = 0;
  for (std::size_t i = 0; i < course.rows.size(); ++i) {
    const Row& r = course.rows[i];
    const std::string at =
        "level " + std::to_string(course.level) + " row " + std::to_string(i + 1);
    expectPose(*bodies[i], bodyPose(r), r.scale, at + " body");
    expectPose(*heads[i], headPose(r), 1, at + " head");
    EXPECT_EQ(bodies[i]->image()->path, bodyImage);
    EXPECT_EQ(heads[i]->image()->path, headImage);

    if (r.item == G) {
      EXPECT_EQ(i, course.rows.size() - 1) << "the gold apple comes last";
    } else {
      ASSERT_LT(nextApple, apples.size());
    }
    const SpritePtr& item = r.item == G ? gold[0] : apples[nextApple++];
    expectPose(*item, itemPose(r), 1, at + " item");
    EXPECT_EQ(item->image()->path, r.item == G ? "image/goldApple.png" : "image/apple.png");
    // Plain pointers are enough here: they are only compared, while the run is still alive.
    expectedOrder.insert(expectedOrder.end(), {bodies[i].get(), heads[i].get(), item.get()});
  }

  // Drawing order among the pieces follows the course: body, head, item, entry by entry.
  std::vector<const ro::Node*> drawn;
  // Order 1 picks out the course pieces from the layer's other children. The lists must be equal,
  // so an extra node with that order fails as well as a wrong sequence.
  for (const auto& child : run.layer().children()) {
    if (child->zOrder() == 1) drawn.push_back(child.get());
  }
  EXPECT_EQ(drawn, expectedOrder);
}

INSTANTIATE_TEST_SUITE_P(AllLevels, CourseLayout, ::testing::ValuesIn(kCourses),
                         [](const auto& info) {
                           // Named by level number instead of by position in the table, so a
                           // failure points straight to its course.
                           return "Level" + std::to_string(info.param.level);
                         });

}  // namespace
}  // namespace game::test
