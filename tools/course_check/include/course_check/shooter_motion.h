// The robot's flight as the level's update moves it (game::flyOneFrame), together with the two
// inputs the level keeps beside it: whether a touch is held and whether the robot may move.
#pragma once

#include "level/shooter_flight.h"

namespace course_check {

struct ShooterMotion {
  game::ShooterFlight flight;
  int touchState = game::kNoTouchYet;
  bool shooterMoving = true;

  void frame() { flight = game::flyOneFrame(flight, touchState, shooterMoving); }

  bool operator==(const ShooterMotion&) const = default;
};

}  // namespace course_check
