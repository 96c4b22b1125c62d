// Game controllers as the engine's gamepad keys, driven through SDL's virtual joysticks: their
// buttons, the stick's dead zone, the repeat of a held direction, and controllers plugged in and
// pulled out while buttons are held.
#include "ro/sdl/gamepad_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ro/sdl/sdl_context.h"
#include "virtual_pad.h"

namespace ro::sdl::test {
namespace {

class GamepadInputTest : public ::testing::Test {
 protected:
  GamepadInputTest() : context((setHint(), SdlSubsystems{.gamepads = true})) {}
  static void setHint() { SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1"); }
  void SetUp() override { ASSERT_TRUE(context.hasGamepads()) << SDL_GetError(); }
  // Hands SDL's news to the input and reads the sticks, as a frame of the window loop does.
  void frame(double at) {
    now = at;
    SDL_Event event;
    while (SDL_PollEvent(&event)) input.handle(event, now);
    input.update(now);
  }
  static const char* name(ro::Key key) {
    switch (key) {
      case ro::Key::PadA:
        return "A";
      case ro::Key::PadB:
        return "B";
      case ro::Key::PadStart:
        return "Start";
      case ro::Key::PadUp:
        return "Up";
      case ro::Key::PadDown:
        return "Down";
      case ro::Key::PadLeft:
        return "Left";
      case ro::Key::PadRight:
        return "Right";
      default:
        return "?";
    }
  }

  SdlContext context;
  double now = 0;
  std::vector<std::string> keys;
  GamepadInput input{[this](ro::Key key, bool pressed, bool repeat) {
    keys.push_back(std::to_string(static_cast<int>(now * 100)) + " " + name(key) + " " +
                   (repeat    ? "repeat"
                    : pressed ? "down"
                              : "up"));
  }};
};

using Lines = std::vector<std::string>;

TEST_F(GamepadInputTest, ABAndStartAreKeysAndTheOtherButtonsNothing) {
  VirtualPad pad;
  frame(0);
  ASSERT_EQ(input.connected(), 1u);
  for (auto b : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_B,
                 SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_LEFTSHOULDER}) {
    pad.button(b, true);
    frame(now + 0.01);
    pad.button(b, false);
    frame(now + 0.01);
  }
  EXPECT_EQ(keys,
            (Lines{"1 A down", "2 A up", "5 B down", "6 B up", "7 Start down", "8 Start up"}));
}

// Inside the dead zone nothing; past it one press, a first repeat after 0.4 s and then one
// every 0.12 s; the stick lets go only once back under the lower mark.
TEST_F(GamepadInputTest, TheStickPointsPastItsDeadZoneAndRepeatsWhileHeld) {
  VirtualPad pad;
  frame(0);
  const struct {
    double at;
    Sint16 x, y;
  } moves[] = {{0.1, 15000, 0},  {0.2, 20000, 0},  {0.3, 20000, 0},  {0.59, 20000, 0},
               {0.61, 13000, 0}, {0.7, 13000, 0},  {0.75, 13000, 0}, {0.8, 9000, 0},
               {0.9, 0, -32768}, {1.0, -25000, 0}, {1.05, 0, 0},     {5.0, 0, 0}};
  for (const auto& m : moves) {
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, m.x);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, m.y);
    frame(m.at);
  }
  EXPECT_EQ(keys, (Lines{"20 Right down", "61 Right repeat", "75 Right repeat", "80 Right up",
                         "90 Up down", "100 Up up", "100 Left down", "105 Left up"}));
}

TEST_F(GamepadInputTest, TheDpadWinsOverTheStickAndRepeatsToo) {
  VirtualPad pad;
  frame(0);
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
  frame(0.1);
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  frame(0.2);
  frame(0.61);
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
  frame(0.65);
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  frame(0.7);
  EXPECT_EQ(keys, (Lines{"10 Right down", "20 Right up", "20 Down down", "61 Down repeat",
                         "65 Down up", "65 Right down", "70 Right up"}));
}

// Two players' A is one touch, let go with the last; a controller pulled out lets go of what it
// held, but its B (the back key) is not pressed by the pulling.
TEST_F(GamepadInputTest, ControllersComeAndGoWhileTheirButtonsAreHeld) {
  VirtualPad first;
  frame(0);
  {
    VirtualPad second;
    frame(0.1);
    ASSERT_EQ(input.connected(), 2u);
    first.button(SDL_CONTROLLER_BUTTON_A, true);
    second.button(SDL_CONTROLLER_BUTTON_A, true);
    second.button(SDL_CONTROLLER_BUTTON_B, true);
    second.button(SDL_CONTROLLER_BUTTON_START, true);
    frame(0.2);
  }
  frame(0.3);
  EXPECT_EQ(input.connected(), 1u);
  first.unplug();
  frame(0.4);
  EXPECT_EQ(input.connected(), 0u);
  EXPECT_EQ(keys, (Lines{"20 A down", "20 B down", "20 Start down", "30 Start up", "40 A up"}));
}

TEST_F(GamepadInputTest, ControllersPluggedInBeforehandAreOpenedAtOnceAndOnlyOnce) {
  VirtualPad pad;
  std::vector<std::string> heard;
  GamepadInput early([&](ro::Key, bool, bool) { heard.push_back("key"); });
  EXPECT_EQ(early.connected(), 1u) << "before SDL's news of it";
  SDL_Event event;
  while (SDL_PollEvent(&event)) early.handle(event, 0);
  EXPECT_EQ(early.connected(), 1u);
  pad.button(SDL_CONTROLLER_BUTTON_A, true);
  while (SDL_PollEvent(&event)) early.handle(event, 0);
  EXPECT_EQ(heard.size(), 1u);
}

}  // namespace
}  // namespace ro::sdl::test
