/*
 * Turns the buttons, d-pads and sticks of several gamepads into one stream of key presses, repeats
 * and releases for a sink. Connecting a pad gives it a state entry, and input for an unknown pad
 * is ignored. Buttons go straight to press and release, while d-pad and stick first meet in aim,
 * which settles on one direction per pad. The pads share a count of holders per key, so a key held
 * on two pads goes down once and comes up once. update must be called regularly with the same
 * clock as the input calls, or held directions do not repeat.
 */
#include "ro/gamepad_keys.h"

#include <algorithm>
#include <cstdlib>

#include "ro/stage.h"

namespace ro {

// The sink keeps a reference to the stage, so the stage must outlive it.
GamepadKeys::KeySink GamepadKeys::toStage(Stage& stage) {
  return [&stage](Key key, bool pressed, bool repeat) {
    if (pressed) {
      stage.queueKeyPressed(key, repeat);
    } else {
      stage.queueKeyReleased(key);
    }
  };
}

void GamepadKeys::connect(int pad) { pads_.try_emplace(pad); }

void GamepadKeys::disconnect(int pad) {
  const auto it = pads_.find(pad);
  if (it == pads_.end()) return;
  Pad& p = it->second;
  // Give back what the vanished pad held, or the shared counts would stay up and the key's next
  // press would go unreported. The count of PadB falls too, but the sink is not told.
  for (Key key : p.held) release(key, key != Key::PadB);
  if (p.pointing != Direction::None) release(keyOf(p.pointing));
  pads_.erase(it);
}

Key GamepadKeys::keyOf(Direction d) {
  switch (d) {
    case Direction::Up:
      return Key::PadUp;
    case Direction::Down:
      return Key::PadDown;
    case Direction::Left:
      return Key::PadLeft;
    case Direction::Right:
      return Key::PadRight;
    case Direction::None:
      break;
  }
  return Key::Other;
}

// Two thresholds keep a stick near the edge from flickering: a new direction needs more than
// kStickOn, a current one holds while its own axis stays above kStickOff, even if the other axis
// is by then larger. On a tie the horizontal axis wins, and positive y is down.
GamepadKeys::Direction GamepadKeys::stickDirection(int x, int y, Direction now) {
  const int along = now == Direction::Right  ? x
                    : now == Direction::Left ? -x
                    : now == Direction::Down ? y
                    : now == Direction::Up   ? -y
                                             : 0;
  if (now != Direction::None && along > kStickOff) return now;
  const int ax = std::abs(x), ay = std::abs(y);
  if (std::max(ax, ay) <= kStickOn) return Direction::None;
  if (ax >= ay) return x > 0 ? Direction::Right : Direction::Left;
  return y > 0 ? Direction::Down : Direction::Up;
}

void GamepadKeys::button(int padId, PadButton button, bool down, double now, bool pulling) {
  const auto found = pads_.find(padId);
  if (found == pads_.end()) return;
  Pad& pad = found->second;
  Key key = Key::Other;
  Direction direction = Direction::None;
  switch (button) {
    case PadButton::A:
      key = Key::PadA;
      break;
    case PadButton::B:
      key = Key::PadB;
      break;
    case PadButton::Start:
      key = Key::PadStart;
      break;
    case PadButton::DpadUp:
      direction = Direction::Up;
      break;
    case PadButton::DpadDown:
      direction = Direction::Down;
      break;
    case PadButton::DpadLeft:
      direction = Direction::Left;
      break;
    case PadButton::DpadRight:
      direction = Direction::Right;
      break;
  }
  if (direction != Direction::None) {
    pad.dpad[static_cast<std::size_t>(direction)] = down;
    if (down) {
      pad.lastDpad = direction;
    } else if (pad.lastDpad == direction) {
      // Fall back to a direction still held: with Left down, pressing and letting go of Up returns
      // to Left. If several remain, the last in this list wins.
      pad.lastDpad = Direction::None;
      for (Direction d : {Direction::Up, Direction::Down, Direction::Left, Direction::Right}) {
        if (pad.dpad[static_cast<std::size_t>(d)]) pad.lastDpad = d;
      }
    }
    aim(pad, now);
    return;
  }
  const auto held = std::find(pad.held.begin(), pad.held.end(), key);
  // A second down without an up between, or an up without a down, changes nothing, so one pad
  // counts at most once per button.
  if (down && held == pad.held.end()) {
    pad.held.push_back(key);
    press(key);
  } else if (!down && held != pad.held.end()) {
    pad.held.erase(held);
    release(key, !(pulling && key == Key::PadB));
  }
}

void GamepadKeys::stick(int padId, int x, int y, double now) {
  const auto found = pads_.find(padId);
  if (found == pads_.end()) return;
  Pad& pad = found->second;
  pad.stick = stickDirection(x, y, pad.stick);
  aim(pad, now);
}

// The d-pad wins over the stick.
void GamepadKeys::aim(Pad& pad, double now) {
  const Direction want = pad.lastDpad != Direction::None ? pad.lastDpad : pad.stick;
  // An unchanged direction leaves the repeat time alone, so stick jitter cannot postpone it.
  if (want == pad.pointing) return;
  if (pad.pointing != Direction::None) release(keyOf(pad.pointing));
  pad.pointing = want;
  if (want != Direction::None) {
    press(keyOf(want));
    pad.nextRepeat = now + kRepeatDelay;
  }
}

void GamepadKeys::update(double now) {
  for (auto& [id, pad] : pads_) {
    if (pad.pointing != Direction::None && now >= pad.nextRepeat) {
      // Straight to the sink, not through press, as a repeat must not add a holder.
      sink_(keyOf(pad.pointing), true, true);
      pad.nextRepeat += kRepeatInterval;
      // A late frame repeats once, not in a burst.
      if (pad.nextRepeat <= now) pad.nextRepeat = now + kRepeatInterval;
    }
  }
}

void GamepadKeys::press(Key key) {
  if (++holders_[key] == 1) sink_(key, true, false);
}

// The told flag matters just for the last holder: a silent release while another pad holds the key
// leaves the later release to be reported.
void GamepadKeys::release(Key key, bool told) {
  auto it = holders_.find(key);
  if (it == holders_.end() || it->second == 0) return;
  if (--it->second == 0 && told) sink_(key, false, false);
}

}  // namespace ro
