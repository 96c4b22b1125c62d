// Which input events an overlay takes from the game: every input event while it is open, and,
// open or not, the rest of every press it took (its motion and its release), so that a press
// and its release always reach the same side. Releases of presses the game had stay the game's.
#pragma once

#include <SDL2/SDL.h>

#include <set>
#include <utility>

namespace ro::bridge {

enum class OverlayInputResult {
  kPass,             // the game gets the event
  kConsume,          // the overlay takes it
  kConsumeAndClose,  // the overlay takes it, and it closes the overlay
};

class OverlayInput {
 public:
  // A click, a tap or a back key (Escape, the platform's back, Backspace, a gamepad's B)
  // closes an open overlay. SDL delivers a touch twice, first as a mouse copy and then as a finger;
  // the finger closes, so that neither copy is left to reach the game.
  OverlayInputResult filter(const SDL_Event& event, bool open);

  // True while a press the overlay took is still held.
  bool holding() const {
    return !mouseTaken_.empty() || !fingersTaken_.empty() || !keysTaken_.empty() ||
           !padsTaken_.empty();
  }

 private:
  // (from a touch, button): SDL's mouse copy of a touch and the real mouse press apart.
  std::set<std::pair<bool, Uint8>> mouseTaken_;
  std::set<std::pair<SDL_TouchID, SDL_FingerID>> fingersTaken_;
  std::set<SDL_Scancode> keysTaken_;
  std::set<std::pair<SDL_JoystickID, Uint8>> padsTaken_;  // (controller, button)
};

// Escape, the platform's back key and Backspace.
bool isBackKeyEvent(const SDL_KeyboardEvent& key);

}  // namespace ro::bridge
