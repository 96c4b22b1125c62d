#include "ro/bridge/overlay_input.h"

namespace ro::bridge {
namespace {

bool isInputEvent(Uint32 type) {
  if (type == SDL_KEYMAPCHANGED) return false;
  return (type >= SDL_KEYDOWN && type < SDL_MOUSEMOTION) ||        // keys, text
         (type >= SDL_MOUSEMOTION && type < SDL_JOYAXISMOTION) ||  // mouse
         (type >= SDL_JOYAXISMOTION && type < SDL_FINGERDOWN) ||   // joysticks, controllers
         (type >= SDL_FINGERDOWN && type < SDL_CLIPBOARDUPDATE);   // touches, gestures
}

// Takes the rest of a taken press: true when `key` was taken, and forgets it on release.
template <typename Key>
bool releaseTaken(std::set<Key>& taken, const Key& key) {
  return taken.erase(key) > 0;
}

}  // namespace

bool isBackKeyEvent(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  return sym == SDLK_ESCAPE || sym == SDLK_AC_BACK || sym == SDLK_BACKSPACE;
}

OverlayInputResult OverlayInput::filter(const SDL_Event& event, bool open) {
  using enum OverlayInputResult;
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN: {
      const bool fromTouch = event.button.which == SDL_TOUCH_MOUSEID;
      // Whichever copy of a touch comes second finds the overlay closed by the first.
      if (!open && !(fromTouch && !fingersTaken_.empty())) return kPass;
      mouseTaken_.insert({fromTouch, event.button.button});
      return fromTouch ? kConsume : kConsumeAndClose;
    }
    case SDL_MOUSEBUTTONUP: {
      const bool fromTouch = event.button.which == SDL_TOUCH_MOUSEID;
      return releaseTaken(mouseTaken_, std::pair{fromTouch, event.button.button}) ? kConsume
                                                                                  : kPass;
    }
    case SDL_MOUSEMOTION:
      return open || !mouseTaken_.empty() ? kConsume : kPass;
    case SDL_FINGERDOWN: {
      // With SDL's mouse-to-touch hint on, a click comes as a finger too.
      const bool copyOfMouse = event.tfinger.touchId == SDL_MOUSE_TOUCHID;
      if (!open && !(copyOfMouse && mouseTaken_.contains({false, SDL_BUTTON_LEFT}))) return kPass;
      fingersTaken_.insert({event.tfinger.touchId, event.tfinger.fingerId});
      return copyOfMouse ? kConsume : kConsumeAndClose;
    }
    case SDL_FINGERUP:
      return releaseTaken(fingersTaken_, std::pair{event.tfinger.touchId, event.tfinger.fingerId})
                 ? kConsume
                 : kPass;
    case SDL_FINGERMOTION:
      return open || fingersTaken_.contains({event.tfinger.touchId, event.tfinger.fingerId})
                 ? kConsume
                 : kPass;
    case SDL_KEYDOWN: {
      if (keysTaken_.contains(event.key.keysym.scancode)) return kConsume;  // a repeat
      if (!open) return kPass;
      // A key the game had pressed before the overlay opened: its release stays the game's.
      if (event.key.repeat != 0) return kConsume;
      keysTaken_.insert(event.key.keysym.scancode);
      return isBackKeyEvent(event.key) ? kConsumeAndClose : kConsume;
    }
    case SDL_KEYUP:
      return releaseTaken(keysTaken_, event.key.keysym.scancode) ? kConsume : kPass;
    case SDL_CONTROLLERBUTTONDOWN: {
      if (!open) return kPass;
      padsTaken_.insert({event.cbutton.which, event.cbutton.button});
      return event.cbutton.button == SDL_CONTROLLER_BUTTON_B ? kConsumeAndClose : kConsume;
    }
    case SDL_CONTROLLERBUTTONUP:
      return releaseTaken(padsTaken_, std::pair{event.cbutton.which, event.cbutton.button})
                 ? kConsume
                 : kPass;
    default:
      return open && isInputEvent(event.type) ? kConsume : kPass;
  }
}

}  // namespace ro::bridge
