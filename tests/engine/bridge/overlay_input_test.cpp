/*
 * Feeds sequences of SDL events through an overlay's input filter and checks, event by event,
 * whether it passes, is taken, or is taken and closes the overlay. The steps of a scenario share
 * one filter, because the answer to a release depends on what became of its press. The filter is
 * told whether the overlay is open and the test doesn't work that out, so a step after
 * kConsumeAndClose has to carry false itself. A separate test covers which keys count as back
 * keys.
 */
#include "ro/bridge/overlay_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "bridge_test_support.h"

namespace ro::bridge {
namespace {

using testing::finger;
using testing::key;
using testing::mouseButton;
using testing::mouseMotion;
using testing::plainEvent;

using enum OverlayInputResult;

// One event, whether it is open when it arrives, and what the filter must answer.
struct Expect {
  SDL_Event event;
  bool open;
  OverlayInputResult result;
};

struct Scenario {
  // Becomes part of the test's name through the generator below, so it must be unique and hold
  // only letters, digits and underscores, as GoogleTest demands.
  const char* name;
  std::vector<Expect> steps;
};

// Type and state are set to agree, as in a real SDL event. The controller's id can be changed
// because a press is remembered per controller and button: with A held on pad 1 since before
// opening, A pressed on pad 2 is taken, and pad 1's release still passes.
SDL_Event padButton(bool down, Uint8 button, SDL_JoystickID pad = 1) {
  SDL_Event e = plainEvent(down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP);
  e.cbutton.which = pad;
  e.cbutton.button = button;
  e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

// Plays the mouse copy that SDL makes of a touch. The scenarios pair it with finger(), so one tap
// arrives as two presses and two releases in either order. The copy alone must not close the
// overlay, or the finger press after it would find the overlay closed and could reach the game.
SDL_Event touchMouse(bool down) { return mouseButton(down, SDL_BUTTON_LEFT, true); }

// The reverse copy: SDL gives finger events it makes from the mouse the touch id
// SDL_MOUSE_TOUCHID. Such a press is taken without closing, and the real mouse button does the
// closing, whichever of the two comes first.
SDL_Event mouseFinger(bool down) {
  SDL_Event e = finger(down, 0);
  e.tfinger.touchId = SDL_MOUSE_TOUCHID;
  return e;
}

// The caller closes the overlay after kConsumeAndClose, as DesktopBridge does; `open` in each
// step is the state that follows from the steps before.
const Scenario kScenarios[] = {
    {"ClickWhileOpen",
     {{mouseButton(true), true, kConsumeAndClose},
      {mouseMotion(), false, kConsume},  // a drag after the closing press
      {mouseButton(false), false, kConsume},
      {mouseButton(true), false, kPass},
      {mouseButton(false), false, kPass}}},
    {"RightClickAlsoCloses",
     {{mouseButton(true, SDL_BUTTON_RIGHT), true, kConsumeAndClose},
      {mouseButton(false, SDL_BUTTON_RIGHT), false, kConsume}}},
    {"ClosedPassesEverything",
     {{mouseButton(true), false, kPass},
      {mouseMotion(), false, kPass},
      {mouseButton(false), false, kPass},
      {key(true, SDL_SCANCODE_ESCAPE), false, kPass},
      {key(false, SDL_SCANCODE_ESCAPE), false, kPass},
      {finger(true), false, kPass},
      {finger(false), false, kPass}}},
    {"TheReleaseOfThePressThatOpenedItStaysTheGames",
     {{mouseButton(true), false, kPass},
      {mouseButton(false), true, kPass},
      {mouseMotion(), true, kConsume},
      {mouseButton(true), true, kConsumeAndClose}}},
    {"TouchAsMouseCopyThenFinger",
     {{touchMouse(true), true, kConsume},
      {finger(true), true, kConsumeAndClose},
      {touchMouse(false), false, kConsume},
      {finger(false), false, kConsume},
      {touchMouse(true), false, kPass},
      {finger(true), false, kPass}}},
    {"TouchAsFingerThenMouseCopy",
     {{finger(true), true, kConsumeAndClose},
      {touchMouse(true), false, kConsume},
      {finger(false), false, kConsume},
      {touchMouse(false), false, kConsume}}},
    {"ClickWithSdlsFingerCopyOfTheMouse",
     {{mouseFinger(true), true, kConsume},
      {mouseButton(true), true, kConsumeAndClose},
      {mouseFinger(false), false, kConsume},
      {mouseButton(false), false, kConsume}}},
    {"ClickThenSdlsFingerCopyOfTheMouse",
     {{mouseButton(true), true, kConsumeAndClose},
      {mouseFinger(true), false, kConsume},
      {mouseButton(false), false, kConsume},
      {mouseFinger(false), false, kConsume}}},
    {"OtherKeysAreTakenButDoNotClose",
     {{key(true, SDL_SCANCODE_RETURN), true, kConsume},
      {key(true, SDL_SCANCODE_RETURN, true), true, kConsume},
      {key(false, SDL_SCANCODE_RETURN), true, kConsume},
      {key(true, SDL_SCANCODE_A), true, kConsume}}},
    {"BackKeyRepeatsAfterClosingStayTaken",
     {{key(true, SDL_SCANCODE_ESCAPE), true, kConsumeAndClose},
      {key(true, SDL_SCANCODE_ESCAPE, true), false, kConsume},
      {key(false, SDL_SCANCODE_ESCAPE), false, kConsume}}},
    {"AKeyHeldFromBeforeOpeningKeepsItsReleaseForTheGame",
     {{key(true, SDL_SCANCODE_ESCAPE), false, kPass},
      {key(true, SDL_SCANCODE_ESCAPE, true), true, kConsume},
      {key(false, SDL_SCANCODE_ESCAPE), true, kPass}}},
    {"AGamepadsBClosesItAndItsOtherButtonsAreTaken",
     {{padButton(true, SDL_CONTROLLER_BUTTON_A), true, kConsume},
      {padButton(true, SDL_CONTROLLER_BUTTON_B), true, kConsumeAndClose},
      {padButton(false, SDL_CONTROLLER_BUTTON_B), false, kConsume},
      {padButton(false, SDL_CONTROLLER_BUTTON_A), false, kConsume},
      {padButton(true, SDL_CONTROLLER_BUTTON_A), false, kPass}}},
    // Its A began a touch (the rank button's) that must end, or the touch would stay held.
    {"AGamepadButtonHeldFromBeforeOpeningKeepsItsReleaseForTheGame",
     {{padButton(true, SDL_CONTROLLER_BUTTON_A), false, kPass},
      {padButton(true, SDL_CONTROLLER_BUTTON_A, 2), true, kConsume},  // another controller's
      {padButton(false, SDL_CONTROLLER_BUTTON_A), true, kPass},
      {padButton(false, SDL_CONTROLLER_BUTTON_A, 2), true, kConsume}}},
    {"OtherInputWhileOpenIsTaken",
     {{plainEvent(SDL_MOUSEWHEEL), true, kConsume},
      {plainEvent(SDL_TEXTINPUT), true, kConsume},
      {plainEvent(SDL_CONTROLLERBUTTONDOWN), true, kConsume},
      {plainEvent(SDL_FINGERMOTION), true, kConsume},
      {plainEvent(SDL_MULTIGESTURE), true, kConsume}}},
    {"WindowAndAppEventsAlwaysPass",
     {{plainEvent(SDL_QUIT), true, kPass},
      {plainEvent(SDL_WINDOWEVENT), true, kPass},
      {plainEvent(SDL_APP_WILLENTERBACKGROUND), true, kPass},
      {plainEvent(SDL_KEYMAPCHANGED), true, kPass},
      {plainEvent(SDL_RENDER_TARGETS_RESET), true, kPass}}},
};

class OverlayInputTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(OverlayInputTest, TakesWhatBelongsToTheOverlay) {
  // One filter for the whole scenario, new for each scenario. In ClickWhileOpen the press closes
  // the overlay, so its release arrives with open false and is taken only because the filter
  // remembers the press; the next press, with nothing remembered, passes.
  OverlayInput input;
  int index = 0;
  for (const Expect& step : GetParam().steps) {
    // EXPECT rather than ASSERT lets later steps run after a mismatch. As the filter keeps state,
    // one wrong answer can cause more, so the lowest step number printed is the one to look at
    // first.
    EXPECT_EQ(input.filter(step.event, step.open), step.result) << "step " << index;
    ++index;
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, OverlayInputTest, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

// The scenarios close the overlay by key with Escape alone, so the other two back keys are covered
// only here.
TEST(OverlayInput, BackKeysAreEscapeThePlatformsBackAndBackspace) {
  EXPECT_TRUE(isBackKeyEvent(key(true, SDL_SCANCODE_ESCAPE).key));
  EXPECT_TRUE(isBackKeyEvent(key(true, SDL_SCANCODE_AC_BACK).key));
  EXPECT_TRUE(isBackKeyEvent(key(true, SDL_SCANCODE_BACKSPACE).key));
  EXPECT_FALSE(isBackKeyEvent(key(true, SDL_SCANCODE_RETURN).key));
  EXPECT_FALSE(isBackKeyEvent(key(true, SDL_SCANCODE_Q).key));
}

}  // namespace
}  // namespace ro::bridge
