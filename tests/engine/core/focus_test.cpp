// The keyboard and gamepad focus: which nodes count as buttons, how the focus moves among them,
// the frame that shows it, and keys turned into touches on the stage's input queue.
#include <algorithm>
#include <map>

#include "core_fixture.h"
#include "ro/action.h"
#include "ro/focus_navigator.h"

namespace ro::test {
namespace {

// Feeds queued keys and touches to a stage, then checks where the focus stands, which touches the
// layer hears and which frame quads are drawn. `press` and `release` each queue one event and run
// one tick, so the tick numbers in the expected lines count those calls. The layer's listener
// writes what it hears to `heard`, while `focused` asks the stage's navigator for the current
// stop. The marker tests build on the same fixture and read the frame from a freshly built draw
// list. The key role test at the end needs no stage.
class FocusTest : public CoreTest {
 protected:
  FocusTest() {
    layer = Layer::create(engine());
    layer->addTouchListener({[this](const Touch& t) { return note("began", t), true; },
                             [this](const Touch& t) { note("ended", t); }});
    scene->addChild(layer);
  }
  // A 40 × 20 sprite centred on (x, y).
  NodePtr button(float x, float y, ButtonMark mark = ButtonMark::Button) {
    auto s = sprite("box.png");
    s->setPosition(x, y);
    s->setButtonMark(mark);
    layer->addChild(s);
    return s;
  }
  void press(Key key, bool repeat = false) {
    stage().queueKeyPressed(key, repeat);
    ticks(1);
  }
  void release(Key key) {
    stage().queueKeyReleased(key);
    ticks(1);
  }
  // Tick, what the layer heard and where, and by which touch.
  void note(const char* what, const Touch& t) {
    // The tick is read while the touch is being delivered, so input queued before the first tick
    // is logged under 1. Coordinates are cut to whole numbers, which loses nothing for the
    // whole-number positions used here.
    heard.push_back(std::to_string(stage().tickIndex()) + " " + what + " " +
                    std::to_string(static_cast<int>(t.location.x)) + " " +
                    std::to_string(static_cast<int>(t.location.y)) + " #" + std::to_string(t.id));
  }
  NodePtr focused() {
    // With no button in the scene there is no stop, and the null returned here then compares
    // unequal to every real button.
    const auto stop = stage().focus().current(*scene);
    return stop ? stop->node : nullptr;
  }
  // Expected lines take the id from the same function the engine offers, so the tests hold no
  // literal touch ids.
  static std::string id(Key key) { return "#" + std::to_string(touchIdOfKey(key)); }

  std::shared_ptr<Layer> layer;
  std::vector<std::string> heard;
};

using Lines = std::vector<std::string>;

TEST_F(FocusTest, EnterAndSpacePressTheFocusedButtonWithATouchAtItsCentre) {
  button(100, 400);
  button(300, 400);
  press(Key::Enter);
  release(Key::Enter);
  // This move uses up tick 3 without a line in `heard`, so Space begins on tick 4. The repeat
  // takes tick 5, which puts the end on tick 6.
  press(Key::Right);
  press(Key::Space);
  press(Key::Space, true);  // held: one touch however long
  release(Key::Space);
  EXPECT_EQ(heard,
            (Lines{"1 began 100 400 " + id(Key::Enter), "2 ended 100 400 " + id(Key::Enter),
                   "4 began 300 400 " + id(Key::Space), "6 ended 300 400 " + id(Key::Space)}));
}

// The level select's grid of ten numbers and the button below its right end, and the menu.
TEST_F(FocusTest, ArrowsGoToTheNearestButtonThatWayAndTabRoundsTheReadingOrder) {
  std::map<std::string, NodePtr> at;
  for (int n = 1; n <= 10; ++n) {
    // y grows upwards, so 1 to 5 form the upper row. For n = 7 the column is 6 % 5 = 1, giving
    // (275, 143), straight below 2.
    at[std::to_string(n)] =
        button(140.0f + 135.0f * static_cast<float>((n - 1) % 5), n <= 5 ? 279.0f : 143.0f);
  }
  // It sits 70 to the right of 10 and 91 below it, so Down from 10, and both Up and Left from
  // here, have only a slanting way to go.
  at["extra"] = button(750, 52);
  struct Case {
    const char* from;
    Key key;
    const char* to;
  };
  const Case cases[] = {
      {"1", Key::Right, "2"},      {"5", Key::Right, "5"},  // nothing further: stays
      {"1", Key::Up, "1"},         {"3", Key::Down, "8"},    {"5", Key::Down, "10"},
      {"10", Key::Down, "extra"},  {"extra", Key::Up, "10"}, {"extra", Key::Left, "10"},
      {"7", Key::PadUp, "2"},      {"8", Key::PadLeft, "7"}, {"8", Key::PadRight, "9"},
      {"3", Key::PadDown, "8"},    {"5", Key::Tab, "6"},     {"extra", Key::Tab, "1"},
      {"1", Key::BackTab, "extra"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " → " + c.to);
    // The focus carries over from the previous case, so Tab walks it to the starting button.
    // Twenty presses are more than one full round of the eleven stops; the bound keeps a broken
    // Tab order from looping forever, and the assertion below then reports it.
    for (int i = 0; i < 20 && focused() != at[c.from]; ++i) press(Key::Tab);
    ASSERT_EQ(focused(), at[c.from]);
    press(c.key);
    EXPECT_EQ(focused(), at[c.to]);
  }
  EXPECT_TRUE(heard.empty()) << "moving the focus touches nothing";
}

TEST_F(FocusTest, TheFocusStartsOnTheDefaultButtonAndComesBackThereWhenItsButtonGoes) {
  const auto sound = button(40, 449);
  const auto start = button(350, 115, ButtonMark::DefaultButton);
  const auto rank = button(455, 115);
  EXPECT_EQ(focused(), start);
  press(Key::Up);
  EXPECT_EQ(focused(), sound);
  // Both lower buttons are 334 below, but `start` is 310 across and `rank` 415, so the sideways
  // distance decides.
  press(Key::Down);
  EXPECT_EQ(focused(), start) << "nearer along the way down than the rank button";
  press(Key::Right);
  EXPECT_EQ(focused(), rank);
  press(Key::Up);
  EXPECT_EQ(focused(), sound) << "far to the left, but more up than across";
  press(Key::Left);
  EXPECT_EQ(focused(), sound) << "nothing to its left: it stays";
  press(Key::Right);
  press(Key::Right);
  EXPECT_EQ(focused(), rank);
  // No tick runs between the removal and the check: the focus has to notice at the next query that
  // its node has left the scene.
  rank->removeFromParent();
  EXPECT_EQ(focused(), start);
  start->setButtonMark(ButtonMark::None);
  EXPECT_EQ(focused(), sound) << "no default left: the first in reading order";
}

// What a touch could press now: marked nodes of the running scene, drawn or not; buttons that
// one touch presses together are one stop.
TEST_F(FocusTest, ButtonsAreTheRunningScenesMarkedNodesOneForEachBox) {
  button(100, 100);
  auto blinking = button(200, 300);
  blinking->runAction(repeatForever(sequence({hide(), delay(0.1), show(), delay(0.1)})));
  // No tick runs in this test, so the hidden half of the blink is set by hand rather than waited
  // for.
  blinking->setVisible(false);
  auto unmarked = sprite("box.png");
  unmarked->setPosition(300, 300);
  layer->addChild(unmarked);
  auto underneath = button(100, 100);  // under the first, same box
  auto nested = sprite("box.png");
  // Anchored at its lower left corner and left at its parent's origin, the child covers the parent
  // exactly. Its own position is not (300, 300), so that centre only comes out if the parent's
  // transform is applied.
  nested->setAnchor({0, 0});
  nested->setButtonMark(ButtonMark::Button);
  unmarked->addChild(nested);  // the child's box is in canvas points: (280, 290) to (320, 310)
  auto removed = button(500, 50);
  removed->removeFromParent();
  auto elsewhere = Scene::create(engine(), "Elsewhere");
  // Marked like the others, but its scene is never made the running one, so it must not appear
  // among the stops.
  auto offStage = sprite("box.png");
  offStage->setButtonMark(ButtonMark::Button);
  elsewhere->addChild(offStage);

  const auto& stops = stage().focus().buttons(*scene);
  std::vector<std::pair<int, int>> centres;
  for (const FocusStop& s : stops) {
    centres.emplace_back(static_cast<int>(s.centre().x), static_cast<int>(s.centre().y));
  }
  EXPECT_EQ(centres, (std::vector<std::pair<int, int>>{{200, 300}, {300, 300}, {100, 100}}))
      << "one stop at (100, 100); reading order: the upper row first, left to right";
  EXPECT_NE(stops.back().node, underneath) << "of two on one box, the first in tree order";
}

TEST_F(FocusTest, WithoutButtonsSpaceAndUpAreATouchAtTheCanvasCentreAndTheOthersNothing) {
  for (Key key : {Key::Enter, Key::PadStart, Key::Down, Key::Tab, Key::Escape, Key::Other}) {
    press(key);
    release(key);
  }
  EXPECT_TRUE(heard.empty());
  // Counting from here, Space begins on tick 1 and Up on 2, the repeat passes silently on 3, Space
  // ends on 4, PadA begins on 5, and the last two end on 6 and 7. The touches overlap, so each
  // release has to find its own by id.
  press(Key::Space);
  press(Key::Up);
  press(Key::Up, true);  // the held key's repeat is no new shot
  release(Key::Space);
  press(Key::PadA);
  release(Key::Up);
  release(Key::PadA);
  const int t = 12;  // the six keys above took two ticks each
  auto line = [&](int tick, const char* what, Key key) {
    return std::to_string(t + tick) + " " + what + " 400 240 " + id(key);
  };
  EXPECT_EQ(heard, (Lines{line(1, "began", Key::Space), line(2, "began", Key::Up),
                          line(4, "ended", Key::Space), line(5, "began", Key::PadA),
                          line(6, "ended", Key::Up), line(7, "ended", Key::PadA)}));
}

TEST_F(FocusTest, AKeysTouchEndsWhereItBeganWhateverTheScreenShowsMeanwhile) {
  press(Key::Space);  // no button yet: a shot at the centre
  const auto panel = button(470, 92);
  press(Key::Enter);
  // Both releases now meet a screen unlike the one their press saw. Looking the focus up again
  // would end Enter's touch at the canvas centre instead of (470, 92).
  panel->removeFromParent();
  release(Key::Space);
  release(Key::Enter);
  EXPECT_EQ(heard,
            (Lines{"1 began 400 240 " + id(Key::Space), "2 began 470 92 " + id(Key::Enter),
                   "3 ended 400 240 " + id(Key::Space), "4 ended 470 92 " + id(Key::Enter)}));
}

TEST_F(FocusTest, KeysTouchesAreFingersOfTheirOwnBesideTheMouse) {
  stage().queueTouchBegan({0, {10, 10}});
  ticks(1);
  press(Key::Space);
  release(Key::Space);
  // The mouse touch ends where it was let go, at (12, 12), and keeps id 0 although a key's touch
  // came and went in between.
  stage().queueTouchEnded({0, {12, 12}});
  ticks(1);
  EXPECT_EQ(heard, (Lines{"1 began 10 10 #0", "2 began 400 240 " + id(Key::Space),
                          "3 ended 400 240 " + id(Key::Space), "4 ended 12 12 #0"}));
}

// Input during a transition is dropped, keys too; a key held when the game went away has its
// touch ended on return like any other, and its late release ends nothing more.
TEST_F(FocusTest, KeysFollowTheStagesRulesForTransitionsAndTheBackground) {
  auto next = Scene::create(engine(), "Next");
  auto nextLayer = Layer::create(engine());
  // The "next" prefix tells the two layers apart: a touch that went to the old scene would show up
  // as a plain "began".
  nextLayer->addTouchListener({[this](const Touch& t) { return note("next began", t), true; },
                               [this](const Touch& t) { note("next ended", t); }});
  next->addChild(nextLayer);
  // At 60 ticks a second 0.05 s is 3 ticks, so the transition is over well before the second press
  // on tick 6.
  stage().replaceScene(next, TransitionKind::Fade, 0.05);
  press(Key::Space);  // tick 1, in the transition
  ticks(3);
  release(Key::Space);  // tick 5: no touch to end
  press(Key::Space);
  stage().pause();
  // Coming back makes tick 7 end the held touch. The release on tick 8 then finds nothing held and
  // adds no line.
  stage().resume();
  ticks(1);
  release(Key::Space);
  EXPECT_EQ(heard, (Lines{"6 next began 400 240 " + id(Key::Space),
                          "7 next ended 400 240 " + id(Key::Space)}));
}

class FocusMarkerTest : public FocusTest {
 protected:
  // The quads after the scene's own: the frame, edge band first, each band bottom, top, left,
  // right.
  std::vector<DrawQuad> marker() {
    DrawList list;
    stage().buildDrawList(list);
    std::vector<DrawQuad> quads;
    for (const DrawQuad& q : list.quads) {
      // The scenes in these tests hold only sprites from an image, so the solid quads are the
      // frame's. The list is built anew at each call, which lets a test see a change before any
      // tick has run.
      if (q.source == DrawQuad::Source::Solid) quads.push_back(q);
    }
    return quads;
  }
  static Rect spanOf(const std::vector<DrawQuad>& quads, std::size_t first, std::size_t n) {
    // The box starts inside out so that the first corner sets all four sides. `first + n` must not
    // pass the end of `quads`, which is why callers assert the count of 8 first.
    Rect r{1e9f, 1e9f, -1e9f, -1e9f};
    for (std::size_t i = first; i < first + n; ++i) {
      for (const Vec2& p : quads[i].corners) {
        r.minX = std::min(r.minX, p.x), r.minY = std::min(r.minY, p.y);
        r.maxX = std::max(r.maxX, p.x), r.maxY = std::max(r.maxY, p.y);
      }
    }
    return r;
  }
};

TEST_F(FocusMarkerTest, TheFrameShowsFromTheFirstKeyUntilTheNextTouchFromOutside) {
  button(100, 100);
  EXPECT_TRUE(marker().empty()) << "a mouse player never sees it";
  press(Key::Tab);
  auto quads = marker();
  ASSERT_EQ(quads.size(), 8u);
  // The button covers x 80 to 120 and y 90 to 110. The outer rim lies beyond that by gap, band and
  // edge together, and the inner band starts one edge width further in.
  const float out =
      FocusNavigator::kMarkerGap + FocusNavigator::kMarkerWidth + FocusNavigator::kMarkerEdge;
  const Rect edge = spanOf(quads, 0, 4), band = spanOf(quads, 4, 4);
  EXPECT_FLOAT_EQ(edge.minX, 80 - out);
  EXPECT_FLOAT_EQ(edge.maxY, 110 + out);
  EXPECT_FLOAT_EQ(band.minX, 80 - out + FocusNavigator::kMarkerEdge);
  EXPECT_EQ(quads[0].color, FocusNavigator::kMarkerEdgeColor);
  EXPECT_EQ(quads[4].color, FocusNavigator::kMarkerColor);
  stage().queueTouchBegan({0, {700, 400}});
  ticks(1);
  EXPECT_TRUE(marker().empty()) << "a click hides it";
  press(Key::Escape);
  EXPECT_TRUE(marker().empty()) << "the back key is no focus key";
  press(Key::PadDown);
  EXPECT_EQ(marker().size(), 8u) << "the gamepad shows it too";
}

TEST_F(FocusMarkerTest, AFullCanvasButtonIsFramedAlongTheCanvasEdgeAndNoFrameInATransition) {
  auto prompt = sprite("box.png");
  // 40 × 20 = 800 and 20 × 24 = 480, the whole canvas. A frame set outside this box would be out
  // of sight, so its rim is expected on the canvas edge itself.
  prompt->setScaleX(20);
  prompt->setScaleY(24);
  prompt->setPosition(400, 240);
  prompt->setButtonMark(ButtonMark::Button);
  layer->addChild(prompt);
  press(Key::Tab);
  const auto quads = marker();
  ASSERT_EQ(quads.size(), 8u);
  const Rect edge = spanOf(quads, 0, 4);
  EXPECT_FLOAT_EQ(edge.minX, 0);
  EXPECT_FLOAT_EQ(edge.minY, 0);
  EXPECT_FLOAT_EQ(edge.maxX, 800);
  EXPECT_FLOAT_EQ(edge.maxY, 480);
  stage().replaceScene(Scene::create(engine(), "Next"), TransitionKind::CrossFade, 1.0);
  EXPECT_TRUE(marker().empty());
}

// Buttons put up in the middle of play: for half a second no key presses, moves or shows the
// frame, while a touch there is answered at once (it was aimed).
TEST_F(FocusMarkerTest, ButtonsPutUpMidPlaySettleForHalfASecondBeforeKeysReachThem) {
  button(100, 100);
  press(Key::Tab);
  ASSERT_EQ(marker().size(), 8u);
  stage().settleButtons();
  const std::int64_t put = stage().tickIndex();
  EXPECT_TRUE(marker().empty()) << "the frame waits too";
  stage().queueTouchBegan({0, {100, 100}});
  ticks(1);
  // Only queued here: the check below still sees the began line alone, and the end is delivered by
  // the Tab press on tick put + 2.
  stage().queueTouchEnded({0, {100, 100}});
  EXPECT_EQ(heard, Lines{std::to_string(put + 1) + " began 100 100 #0"}) << "a touch is answered";
  heard.clear();
  press(Key::Tab);
  // Enter is tried on every tick left of the settling time. Each release is queued after its tick
  // and so handled in the next one, together with the following press.
  while (stage().tickIndex() < put + Stage::kButtonSettleTicks) {
    stage().queueKeyPressed(Key::Enter);
    ticks(1);
    stage().queueKeyReleased(Key::Enter);
  }
  EXPECT_TRUE(marker().empty());
  EXPECT_EQ(heard, Lines{std::to_string(put + 2) + " ended 100 100 #0"}) << "no key pressed it";
  heard.clear();
  // The loop's last release is still in the queue and goes through in this same tick. It adds no
  // line, since none of the refused presses had begun a touch.
  press(Key::Enter);
  EXPECT_EQ(heard, Lines{std::to_string(put + 31) + " began 100 100 " + id(Key::Enter)});
  EXPECT_EQ(marker().size(), 8u);
}

TEST_F(FocusTest, AChangeOfSceneEndsTheSettlingOfTheButtonsLeftBehind) {
  button(100, 100);
  stage().settleButtons();
  auto next = Scene::create(engine(), "Next");
  auto menu = sprite("box.png");
  menu->setPosition(300, 300);
  menu->setButtonMark(ButtonMark::Button);
  next->addChild(menu);
  next->addTouchListener({[this](const Touch& t) { return note("began", t), true; }, nullptr});
  // Replaced without a transition, so the new scene takes input from the very next tick. Had the
  // settling carried over, the Enter on tick 1 would be refused.
  stage().replaceScene(next);
  press(Key::Enter);
  EXPECT_EQ(heard, Lines{"1 began 300 300 " + id(Key::Enter)});
}

TEST(KeyActionTest, EachKeyHasItsRole) {
  struct Case {
    Key key;
    // Empty for a key that does not move the focus.
    std::optional<FocusMove> move;
    // The second flag counts only while the scene has no button. Up therefore can both move the
    // focus and, on a screen without buttons, touch the centre.
    bool pressesButton, touchesWithoutButtons;
  };
  // Keyboard and gamepad keys of the same direction differ: Up touches a screen without buttons,
  // PadUp does not. Escape and PadB have no role here at all, as back keys are told apart by
  // `isBackKey`.
  const Case cases[] = {
      {Key::Space, std::nullopt, true, true},    {Key::PadA, std::nullopt, true, true},
      {Key::Enter, std::nullopt, true, false},   {Key::PadStart, std::nullopt, true, false},
      {Key::Up, FocusMove::Up, false, true},     {Key::PadUp, FocusMove::Up, false, false},
      {Key::Tab, FocusMove::Next, false, false}, {Key::BackTab, FocusMove::Previous, false, false},
      {Key::Escape, std::nullopt, false, false}, {Key::PadB, std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    const KeyAction a = keyAction(c.key);
    EXPECT_EQ(a.move, c.move);
    EXPECT_EQ(a.pressesButton, c.pressesButton);
    EXPECT_EQ(a.touchesWithoutButtons, c.touchesWithoutButtons);
  }
  EXPECT_TRUE(isBackKey(Key::PadB));
}

}  // namespace
}  // namespace ro::test
