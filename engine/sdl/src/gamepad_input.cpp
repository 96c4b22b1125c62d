/*
 * Turns controller buttons, the d-pad and the left stick into key presses, releases and repeats
 * for one sink. Button events come through handle(), while update() reads the sticks and sends the
 * repeats, so it has to run every frame. Both lead to aim(), which keeps at most one direction
 * pressed per pad. Holders of a key are counted across all pads, so two pads holding it give a
 * single press.
 */
#include "ro/sdl/gamepad_input.h"

#include <algorithm>
#include <cstdlib>

namespace ro::sdl {

GamepadInput::GamepadInput(KeySink sink) : sink_(std::move(sink)) {
  // Those already plugged in; SDL's own news of them, if still queued, then changes nothing.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_IsGameController(i)) open(i);
  }
}

void GamepadInput::open(int deviceIndex) {
  ControllerPtr controller(SDL_GameControllerOpen(deviceIndex));
  if (!controller) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller.get()));
  // A pad already known keeps its entry with its held keys; the extra handle is dropped on return.
  if (!pads_.contains(id)) pads_[id].controller = std::move(controller);
}

ro::Key GamepadInput::keyOf(Direction d) {
  switch (d) {
    case Direction::Up:
      return ro::Key::PadUp;
    case Direction::Down:
      return ro::Key::PadDown;
    case Direction::Left:
      return ro::Key::PadLeft;
    case Direction::Right:
      return ro::Key::PadRight;
    case Direction::None:
      break;
  }
  return ro::Key::Other;
}

GamepadInput::Direction GamepadInput::stickDirection(Sint16 x, Sint16 y, Direction now) {
  const int along = now == Direction::Right  ? x
                    : now == Direction::Left ? -x
                    : now == Direction::Down ? y
                    : now == Direction::Up   ? -y
                                             : 0;
  // The current direction holds until its own axis falls to kStickOff, even if the other axis is
  // larger by then. A new direction has to pass kStickOn.
  if (now != Direction::None && along > kStickOff) return now;
  const int ax = std::abs(static_cast<int>(x)), ay = std::abs(static_cast<int>(y));
  if (std::max(ax, ay) <= kStickOn) return Direction::None;
  // SDL's stick y grows downwards.
  if (ax >= ay) return x > 0 ? Direction::Right : Direction::Left;
  return y > 0 ? Direction::Down : Direction::Up;
}

bool GamepadInput::handle(const SDL_Event& event, double now) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // Here `which` is a device index; in the removal and button events it is the instance id
      // that keys pads_.
      open(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED: {
      const auto it = pads_.find(event.cdevice.which);
      if (it == pads_.end()) return true;
      Pad& pad = it->second;
      // Whatever the pad still holds is let go before it is erased, or the counts in holders_
      // would stay above zero. PadB is counted down without telling the sink.
      for (ro::Key key : pad.held) release(key, key != ro::Key::PadB);
      if (pad.pointing != Direction::None) release(keyOf(pad.pointing));
      pads_.erase(it);
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const auto it = pads_.find(event.cbutton.which);
      if (it != pads_.end()) {
        button(it->second, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN, now);
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION:  // the sticks are read once a frame
      return true;
    default:
      return false;
  }
}

void GamepadInput::button(Pad& pad, Uint8 button, bool down, double now) {
  ro::Key key = ro::Key::Other;
  Direction direction = Direction::None;
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      key = ro::Key::PadA;
      break;
    case SDL_CONTROLLER_BUTTON_B:
      key = ro::Key::PadB;
      break;
    case SDL_CONTROLLER_BUTTON_START:
      key = ro::Key::PadStart;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      direction = Direction::Up;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      direction = Direction::Down;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      direction = Direction::Left;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      direction = Direction::Right;
      break;
    default:
      return;
  }
  if (direction != Direction::None) {
    pad.dpad[static_cast<std::size_t>(direction)] = down;
    if (down) {
      pad.lastDpad = direction;
    } else if (pad.lastDpad == direction) {
      pad.lastDpad = Direction::None;
      // Falls back to a direction still held. The last match in this order wins: with Up and Left
      // both down, Left is taken.
      for (Direction d : {Direction::Up, Direction::Down, Direction::Left, Direction::Right}) {
        if (pad.dpad[static_cast<std::size_t>(d)]) pad.lastDpad = d;
      }
    }
    aim(pad, now);
    return;
  }
  // The pad's own list lets a key count once per pad: a second down, or an up without a down, does
  // nothing.
  const auto held = std::find(pad.held.begin(), pad.held.end(), key);
  if (down && held == pad.held.end()) {
    pad.held.push_back(key);
    press(key);
  } else if (!down && held != pad.held.end()) {
    pad.held.erase(held);
    // SDL lets go of every button of a controller being pulled out before it tells of the
    // removal; that is no press of the back key.
    const bool pulled = !SDL_GameControllerGetAttached(pad.controller.get());
    release(key, !(pulled && key == ro::Key::PadB));
  }
}

// The d-pad wins over the stick.
void GamepadInput::aim(Pad& pad, double now) {
  const Direction want = pad.lastDpad != Direction::None ? pad.lastDpad : pad.stick;
  if (want == pad.pointing) return;
  // The old direction goes up before the new one goes down, so this pad never holds two at once.
  if (pad.pointing != Direction::None) release(keyOf(pad.pointing));
  pad.pointing = want;
  if (want != Direction::None) {
    press(keyOf(want));
    pad.nextRepeat = now + kRepeatDelay;
  }
}

void GamepadInput::update(double now) {
  for (auto& [id, pad] : pads_) {
    SDL_GameController* c = pad.controller.get();
    // The previous stick direction is passed back in, since the threshold depends on it.
    pad.stick = stickDirection(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX),
                               SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY), pad.stick);
    aim(pad, now);
    if (pad.pointing != Direction::None && now >= pad.nextRepeat) {
      sink_(keyOf(pad.pointing), true, true);
      // Counted from the due time rather than from `now`, so that frame timing does not slow the
      // repeat rate.
      pad.nextRepeat += kRepeatInterval;
      // A late frame repeats once, not in a burst.
      if (pad.nextRepeat <= now) pad.nextRepeat = now + kRepeatInterval;
    }
  }
}

void GamepadInput::press(ro::Key key) {
  // Only the first holder is told to the sink; later ones just raise the count.
  if (++holders_[key] == 1) sink_(key, true, false);
}

void GamepadInput::release(ro::Key key, bool told) {
  auto it = holders_.find(key);
  // A release without a matching press is ignored, so the count cannot go below zero.
  if (it == holders_.end() || it->second == 0) return;
  if (--it->second == 0 && told) sink_(key, false, false);
}

}  // namespace ro::sdl
