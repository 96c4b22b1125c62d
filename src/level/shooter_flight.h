// The robot's vertical flight, frame by frame: rising while a touch is held, falling once it is
// let go, its speed restarting at the screen's top and bottom edges. Pure, so that the course
// checker plans with the very flight the level flies; inline, as the checker's search runs it
// millions of times.
#pragma once

#include "ro/geometry.h"

namespace game {

// Where the robot stands at set-up; it never leaves this x.
inline constexpr ro::Vec2 kShooterStart{300, 240};

// The level's touchState.
inline constexpr int kTouchReleased = 0;
inline constexpr int kTouchHeld = 1;
inline constexpr int kNoTouchYet = 2;  // the robot stands until the first touch of the run

struct ShooterFlight {
  float y = kShooterStart.y;
  float riseSpeed = 0;  // points per frame
  float fallSpeed = 0;

  bool operator==(const ShooterFlight&) const = default;
};

// One frame of the update: at or past an edge the speed towards it restarts (even while the
// robot may not move); then, while it may, it rises or falls from the edge-clamped height by its
// grown speed.
constexpr ShooterFlight flyOneFrame(ShooterFlight flight, int touchState, bool shooterMoving) {
  constexpr float kTop = 480;
  constexpr float kBottom = 0;
  // Speeds grow in double and are kept as float, the height in float, as the robot has always
  // flown: one rounding apart and a planned shot passes a hair beside its apple.
  auto accelerate = [](float speed) {
    return static_cast<float>(static_cast<double>(speed) + 0.2);
  };

  float base = flight.y;
  if (flight.y >= kTop) {
    flight.riseSpeed = 0;
    base = kTop;
  } else if (flight.y <= kBottom) {
    flight.fallSpeed = 0;
    base = kBottom;
  }
  if (!shooterMoving) return flight;
  if (touchState == kTouchReleased) {
    flight.riseSpeed = 0;
    flight.fallSpeed = accelerate(flight.fallSpeed);
    flight.y = base - flight.fallSpeed;
  } else if (touchState == kTouchHeld) {
    flight.riseSpeed = accelerate(flight.riseSpeed);
    flight.fallSpeed = 0;
    flight.y = base + flight.riseSpeed;
  }
  return flight;
}

}  // namespace game
