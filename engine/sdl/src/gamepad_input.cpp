#include "ro/sdl/gamepad_input.h"

#include <optional>

namespace ro::sdl {

namespace {

// SDL's numbering of the standard buttons the game answers.
std::optional<ro::PadButton> padButtonOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return ro::PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
      return ro::PadButton::B;
    case SDL_CONTROLLER_BUTTON_START:
      return ro::PadButton::Start;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return ro::PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return ro::PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return ro::PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return ro::PadButton::DpadRight;
    default:
      return std::nullopt;
  }
}

}  // namespace

GamepadInput::GamepadInput(KeySink sink) : keys_(std::move(sink)) {
  // Those already plugged in; SDL's own news of them, if still queued, then changes nothing.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_IsGameController(i)) open(i);
  }
}

void GamepadInput::open(int deviceIndex) {
  ControllerPtr controller(SDL_GameControllerOpen(deviceIndex));
  if (!controller) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller.get()));
  if (controllers_.contains(id)) return;
  controllers_[id] = std::move(controller);
  keys_.connect(id);
}

bool GamepadInput::handle(const SDL_Event& event, double now) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      open(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      keys_.disconnect(event.cdevice.which);
      controllers_.erase(event.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const auto it = controllers_.find(event.cbutton.which);
      const auto button = padButtonOf(event.cbutton.button);
      if (it == controllers_.end() || !button) return true;
      // SDL lets go of every button of a controller being pulled out before it tells of the
      // removal; that is no press of the back key.
      const bool pulling = !SDL_GameControllerGetAttached(it->second.get());
      keys_.button(it->first, *button, event.type == SDL_CONTROLLERBUTTONDOWN, now, pulling);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION:  // the sticks are read once a frame
      return true;
    default:
      return false;
  }
}

void GamepadInput::update(double now) {
  for (const auto& [id, controller] : controllers_) {
    SDL_GameController* c = controller.get();
    keys_.stick(id, SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX),
                SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY), now);
  }
  keys_.update(now);
}

}  // namespace ro::sdl
